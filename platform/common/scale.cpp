// The scaler: the 320x200 screen, through a palette of 32-bit pixels, onto
// a picture of any size. Three ways:
//
// - smooth (the default): each output pixel takes the colour of the part of
//   the screen it covers, so every source row and column is exactly as tall
//   and wide as every other (its share of the picture), and only an output
//   row or column that straddles the boundary of two source rows or columns
//   is a blend of the two, weighted by how much of each it covers. It is
//   what a nearest-pixel enlargement to the next whole multiple followed by
//   a linear step down gives, without making the large picture. Where the
//   picture is smaller than the screen along a side, that side is nearest.
// - sharp: whole multiples only, every source pixel the same whole number of
//   output pixels wide and tall, the largest that fits in the 4:3 picture;
//   black around. A picture smaller than the screen falls back to smooth.
// - nearest: SDL's own nearest-pixel stretch (SDL_SoftStretch, which the
//   software renderer's scaled copy uses), a 16.16 fixed-point step of
//   source/n sampled at the middle of the step, so both present paths give
//   the same pixels.
//
// Each side is worked out once per size into a table: for output pixel i,
// the source pixel it starts in and that pixel's weight (of 256); the rest
// of the weight goes to the next source pixel. A row of the picture is made
// once per source row, and an output row is either such a row or a blend of
// two.
#include "platform/common/scale.h"

#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
struct side {
    int scaling = -1, n = 0;
    std::vector<uint16_t> at;     // first source pixel covered
    std::vector<uint16_t> share;  // its weight, 1..256; the next pixel's is 256 - share
    std::vector<uint16_t> mixed;  // the output pixels whose share is not 256
};

int nearest(int i, int n, int source)
{
    const uint32_t step = (uint32_t(source) << 16) / uint32_t(n);
    return int((step / 2 + uint32_t(i) * step) >> 16);
}

// The table of a side of n output pixels showing `source` pixels.
void maketable(side& t, int scaling, int n, int source)
{
    if (t.scaling == scaling && t.n == n)
        return;
    t.scaling = scaling;
    t.n = n;
    t.at.resize(size_t(n));
    t.share.resize(size_t(n));
    t.mixed.clear();
    for (int i = 0; i < n; i++) {
        int at, share = 256;
        if (scaling == scale_nearest || n < source) {
            at = nearest(i, n, source);
        } else if (n % source == 0) {
            at = i / (n / source);
        } else {
            // Output pixel i covers [i * source, (i + 1) * source) in units of
            // 1/n source pixel: at most one boundary, since source <= n.
            const int64_t from = int64_t(i) * source, to = from + source;
            at = int(from / n);
            const int64_t boundary = int64_t(at + 1) * n;
            if (to > boundary) {
                share = int(((boundary - from) * 256 + source / 2) / source);
                if (share == 0) {
                    at++;
                    share = 256;
                }
            }
        }
        t.at[size_t(i)] = uint16_t(at);
        t.share[size_t(i)] = uint16_t(share);
        if (share != 256)
            t.mixed.push_back(uint16_t(i));
    }
}

// share/256 of a and the rest of b, byte by byte, rounded: two equal
// colours blend to themselves.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t share)
{
    const uint32_t rest = 256 - share;
    const uint32_t rb = ((a & 0xFF00FF) * share + (b & 0xFF00FF) * rest + 0x800080) >> 8;
    const uint32_t ga = ((a >> 8) & 0xFF00FF) * share + ((b >> 8) & 0xFF00FF) * rest + 0x800080;
    return (rb & 0xFF00FF) | (ga & 0xFF00FF00);
}

// share/256 of row a and the rest of row b, n pixels, stored to `to` as
// putrow stores: four at a time where the processor can.
void blendrow(uint32_t* to, const uint32_t* a, const uint32_t* b, int n, uint32_t share)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 15) != 0; x++)
        to[x] = mix(a[x], b[x], share);
    const __m128i wa = _mm_set1_epi16(short(share)), wb = _mm_set1_epi16(short(256 - share));
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    for (; x + 4 <= n; x += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                                                      _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb)),
                                                        half),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                                                      _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb)),
                                                        half),
                                          8);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; x++)
        to[x] = mix(a[x], b[x], share);
}

// Stores n pixels to `to`. The picture is written once and next read by the
// window system, so where the processor has them the stores bypass the
// cache: they neither fetch the lines they overwrite nor push out the cache.
void putrow(uint32_t* to, const uint32_t* from, int n)
{
#if defined(__SSE2__)
    while (n > 0 && (reinterpret_cast<uintptr_t>(to) & 15) != 0) {
        *to++ = *from++;
        n--;
    }
    for (; n >= 4; n -= 4, to += 4, from += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#endif
    std::memcpy(to, from, size_t(n) * 4);
}

side columns, rows;
uint32_t converted[64000];
std::vector<uint32_t> built[2];  // two source rows made into picture rows
int builtrow[2] = {-1, -1};

// The picture row of source row sy, made once.
const uint32_t* picturerow(int sy, int w)
{
    for (int k = 0; k < 2; k++)
        if (builtrow[k] == sy)
            return built[k].data();
    // Rows are asked for top to bottom: the older of the two goes.
    const int k = builtrow[0] < builtrow[1] ? 0 : 1;
    built[k].resize(size_t(w));
    uint32_t* const out = built[k].data();
    const uint32_t* const src = converted + sy * 320;
    const uint16_t* const at = columns.at.data();
    const uint16_t* const share = columns.share.data();
    for (int x = 0; x < w; x++)
        out[x] = src[at[x]];
    for (const uint16_t x : columns.mixed)
        out[x] = mix(src[at[x]], src[at[x] + 1], share[x]);
    builtrow[k] = sy;
    return out;
}
}  // namespace

int scale_named(const char* name)
{
    for (int k = 0; k < 3; k++)
        if (std::strcmp(name, scale_names[k]) == 0)
            return k;
    return -1;
}

const char* scale_name(int scaling)
{
    return scaling == scale_sharp || scaling == scale_nearest ? scale_names[scaling] : scale_names[0];
}

const char* scale_choices()
{
    static const std::string all = std::string(scale_names[0]) + "|" + scale_names[1] + "|" + scale_names[2];
    return all.c_str();
}

scale_rect scale_picture(int w, int h, int scaling)
{
    scale_rect r;
    if (int64_t(w) * 3 >= int64_t(h) * 4) {
        r.h = h;
        r.w = int(int64_t(h) * 4 / 3);
    } else {
        r.w = w;
        r.h = int(int64_t(w) * 3 / 4);
    }
    if (scaling == scale_sharp && r.w >= 320 && r.h >= 200) {
        r.w = r.w / 320 * 320;
        r.h = r.h / 200 * 200;
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

void scale_convert(const uint8_t* screen, const uint32_t palette[256])
{
    for (int i = 0; i < 64000; i++)
        converted[i] = palette[screen[i]];
    builtrow[0] = builtrow[1] = -1;
}

void scale_draw(int scaling, uint8_t* to, int pitch, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    const int along = scaling == scale_sharp && (w % 320 != 0 || h % 200 != 0) ? scale_smooth : scaling;
    maketable(columns, along, w, 320);
    maketable(rows, along, h, 200);
    builtrow[0] = builtrow[1] = -1;
    for (int y = 0; y < h; y++) {
        const int sy = rows.at[size_t(y)], share = rows.share[size_t(y)];
        uint32_t* const out = reinterpret_cast<uint32_t*>(to + int64_t(y) * pitch);
        const uint32_t* const row = picturerow(sy, w);
        if (share == 256) {
            putrow(out, row, w);
        } else {
            // The row of sy stays: only an older row gives way.
            blendrow(out, row, picturerow(sy + 1, w), w, uint32_t(share));
        }
    }
#if defined(__SSE2__)
    _mm_sfence();  // the stores that bypassed the cache are in memory
#endif
}
