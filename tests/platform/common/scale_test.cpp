// The scaler as properties, at many picture sizes: every output pixel is a
// source colour or a blend of the source rows and columns it straddles,
// every source row and column covers its share of the picture, sharp gives
// whole multiples.
#include "platform/common/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Picture sizes: 4:3 pictures of windows of every shape, exact multiples,
// sizes just off them, the smallest window, fullscreen on common monitors.
std::vector<std::pair<int, int>> sizes()
{
    std::vector<std::pair<int, int>> out;
    const int windows[][2] = {{960, 720},   {1280, 1024}, {1920, 1080}, {1366, 768}, {641, 479},   {320, 240},
                              {321, 241},   {333, 777},   {1000, 600},  {640, 400},  {1600, 1200}, {2560, 1440},
                              {1919, 1081}, {800, 600},   {1024, 768},  {700, 525}};
    for (const auto& w : windows) {
        const scale_rect r = scale_picture(w[0], w[1], scale_smooth);
        out.push_back({r.w, r.h});
    }
    for (int w = 330; w < 1500; w += 137)
        out.push_back({w, w * 3 / 4 + (w % 3)});
    return out;
}

uint32_t palette[256];
uint8_t screen[64000];

void randompalette()
{
    uint32_t x = 12345;
    for (uint32_t& c : palette) {
        x = x * 1103515245 + 12345;
        c = 0xFF000000u | (x >> 8 & 0xFFFFFF);
    }
}

std::vector<uint32_t> scaled(int scaling, int w, int h)
{
    std::vector<uint32_t> out(size_t(w) * h, 0x12345678);
    scale_convert(screen, palette);
    scale_draw(scaling, reinterpret_cast<uint8_t*>(out.data()), w * 4, w, h);
    return out;
}

// The source pixels output pixel i of n covers along a side of `source`:
// the first and the last.
void covers(int i, int n, int source, int& first, int& last)
{
    const double a = double(i) * source / n, b = double(i + 1) * source / n;
    first = int(std::floor(a + 1e-9));
    last = std::max(first, int(std::ceil(b - 1e-9)) - 1);
}

int channel(uint32_t c, int k) { return int(c >> (8 * k) & 0xFF); }

TEST(Scaler, SmoothPixelsAreSourceColoursOrBlendsOfWhatTheyStraddle)
{
    randompalette();
    for (int i = 0; i < 64000; i++)
        screen[i] = uint8_t((i * 7 + i / 320 * 13) ^ (i >> 3));
    for (const auto& [w, h] : sizes()) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const std::vector<uint32_t> px = scaled(scale_smooth, w, h);
        int wrong = 0, blended = 0;
        for (int y = 0; y < h; y++) {
            int r0, r1;
            covers(y, h, 200, r0, r1);
            ASSERT_LE(r1 - r0, 1) << "an output row covers at most two source rows";
            for (int x = 0; x < w; x++) {
                int c0, c1;
                covers(x, w, 320, c0, c1);
                const uint32_t got = px[size_t(y) * w + x];
                if (r0 == r1 && c0 == c1) {
                    wrong += got != palette[screen[r0 * 320 + c0]];
                    continue;
                }
                blended++;
                for (int k = 0; k < 4; k++) {
                    int lo = 255, hi = 0;
                    for (int sy = r0; sy <= r1; sy++)
                        for (int sx = c0; sx <= c1; sx++) {
                            lo = std::min(lo, channel(palette[screen[sy * 320 + sx]], k));
                            hi = std::max(hi, channel(palette[screen[sy * 320 + sx]], k));
                        }
                    wrong += channel(got, k) < lo || channel(got, k) > hi;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        if (w % 320 != 0 || h % 200 != 0) {
            EXPECT_GT(blended, 0);
        }
    }
}

// How much of the picture each source column (rows: each source row) gets,
// in output pixels: the screen is stripes of black and white, so an output
// pixel's grey tells how much of it is the white stripe beside it.
std::vector<double> shares(int scaling, int w, int h, bool rows)
{
    for (int i = 0; i < 64000; i++)
        screen[i] = ((rows ? i / 320 : i % 320) % 2) ? 1 : 0;
    palette[0] = 0xFF000000u;
    palette[1] = 0xFFFFFFFFu;
    const std::vector<uint32_t> px = scaled(scaling, w, h);
    const int n = rows ? h : w, source = rows ? 200 : 320;
    std::vector<double> share;
    if (scaling == scale_nearest) {
        // Whole pixels: each run of one colour is one source pixel.
        uint32_t last = 0;
        for (int i = 0; i < n; i++) {
            const uint32_t c = rows ? px[size_t(i) * w] : px[size_t(i)];
            if (i == 0 || c != last)
                share.push_back(0);
            share.back() += 1;
            last = c;
        }
        EXPECT_EQ(share.size(), size_t(source)) << "every source pixel is shown";
        return share;
    }
    share.assign(size_t(source), 0.0);
    for (int i = 0; i < n; i++) {
        const uint32_t c = rows ? px[size_t(i) * w] : px[size_t(i)];
        const double white = channel(c, 0) / 255.0;
        int first, last;
        covers(i, n, source, first, last);
        for (int s = first; s <= last; s++)
            share[size_t(s)] += s % 2 ? white : 1 - white;
    }
    return share;
}

TEST(Scaler, EverySourceRowAndColumnCoversItsShare)
{
    for (const auto& [w, h] : sizes())
        for (int scaling : {scale_smooth, scale_nearest}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " " << scale_name(scaling));
            for (bool rows : {false, true}) {
                const double want = rows ? h / 200.0 : w / 320.0;
                const std::vector<double> got = shares(scaling, w, h, rows);
                double worst = 0;
                for (double g : got)
                    worst = std::max(worst, std::fabs(g - want));
                // Smooth: the share itself, but for the rounding of the
                // blend weights and of the blended bytes (the weights
                // themselves are checked exactly below, at one size);
                // nearest: whole pixels, to within one.
                EXPECT_LT(worst, scaling == scale_smooth ? 0.03 : 1.0) << (rows ? "rows" : "columns");
            }
        }
}

TEST(Scaler, SmoothBlendWeightsAtThreeAndThreeFifthsPixelsASourcePixel)
{
    // 720 rows of 200, or 1152 columns of 320: 3.6 output pixels a source
    // pixel, so five source pixels fill 18 output pixels. Output pixel 3
    // covers 0.6 of source pixel 0 and 0.4 of pixel 1, pixel 7 0.2 and 0.8,
    // pixel 10 0.8 and 0.2, pixel 14 0.4 and 0.6: weights of 154, 51, 205
    // and 102 in 256ths, rounded. Source pixels are black and white in
    // turn, so every ten of them (36 output pixels) are alike, and a
    // straddling pixel's grey is (255 * weight of white + 128) / 256.
    const int grey[36] = {0,   0,   0,   102, 255, 255, 255, 51,  0,   0,   51,  255, 255, 255, 102, 0,   0,   0,
                          255, 255, 255, 153, 0,   0,   0,   204, 255, 255, 204, 0,   0,   0,   153, 255, 255, 255};
    palette[0] = 0xFF000000u;
    palette[1] = 0xFFFFFFFFu;
    const int sizes[][2] = {{960, 720}, {1152, 864}};
    for (const auto& [w, h] : sizes) {
        const bool rows = w == 960;  // else columns
        SCOPED_TRACE(testing::Message() << w << "x" << h << (rows ? " rows" : " columns"));
        for (int i = 0; i < 64000; i++)
            screen[i] = uint8_t((rows ? i / 320 : i % 320) % 2);
        const std::vector<uint32_t> px = scaled(scale_smooth, w, h);
        int wrong = 0, first = -1;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint32_t want = 0xFF000000u | uint32_t(grey[(rows ? y : x) % 36]) * 0x010101u;
                if (px[size_t(y) * w + x] != want && wrong++ == 0)
                    first = rows ? y : x;
            }
        EXPECT_EQ(wrong, 0) << "first at " << first << ": " << std::hex << px[rows ? size_t(first) * w : size_t(first)];
    }
}

TEST(Scaler, SharpGivesWholeMultiplesWithBlackAround)
{
    randompalette();
    for (int i = 0; i < 64000; i++)
        screen[i] = uint8_t(i * 31 + i / 320);
    const int windows[][4] = {
        // window, then the multiples: 960x720 holds a 960x720 picture, whose
        // rows are 3.6 tall, so 3 and 3.
        {960, 720, 3, 3}, {1280, 1024, 4, 4}, {1920, 1080, 4, 5}, {1600, 1200, 5, 6},
        {640, 480, 2, 2}, {320, 240, 1, 1},   {2560, 1440, 6, 7}, {1000, 1000, 3, 3},
    };
    for (const auto& z : windows) {
        SCOPED_TRACE(testing::Message() << z[0] << "x" << z[1]);
        const scale_rect r = scale_picture(z[0], z[1], scale_sharp);
        EXPECT_EQ(r.w, 320 * z[2]);
        EXPECT_EQ(r.h, 200 * z[3]);
        EXPECT_EQ(r.x, (z[0] - r.w) / 2);
        EXPECT_EQ(r.y, (z[1] - r.h) / 2);
        const std::vector<uint32_t> px = scaled(scale_sharp, r.w, r.h);
        int wrong = 0;
        for (int y = 0; y < r.h; y++)
            for (int x = 0; x < r.w; x++)
                wrong += px[size_t(y) * r.w + x] != palette[screen[y / z[3] * 320 + x / z[2]]];
        EXPECT_EQ(wrong, 0);
    }
    // Smaller than the screen: the 4:3 picture, as smooth shows it.
    const scale_rect small = scale_picture(300, 200, scale_sharp);
    EXPECT_EQ(small.w, 266);
    EXPECT_EQ(scaled(scale_sharp, small.w, small.h), scaled(scale_smooth, small.w, small.h));
}

TEST(Scaler, ScalingNames)
{
    for (int s : {scale_smooth, scale_sharp, scale_nearest})
        EXPECT_EQ(scale_named(scale_name(s)), s);
    EXPECT_EQ(scale_named("Smooth"), -1);
    EXPECT_EQ(scale_named(""), -1);
}
}  // namespace
