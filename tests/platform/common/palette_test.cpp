// The contrast palette: every text of every screen at 7:1 or more against
// its background, measured as WCAG measures contrast, on the golden screens.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {
// The WCAG relative luminance of palette index i as shown.
double luminance(uint8_t i)
{
    uint8_t rgb[3];
    pf_showncolour(i, rgb);
    double lin[3];
    for (int k = 0; k < 3; k++) {
        const double c = rgb[k] / 255.0;
        lin[k] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
}

double ratio(uint8_t a, uint8_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of the letters: the body of every glyph, the brightest of the
// font's greys (the others are its shadow and its edges).
const uint8_t letter = fontgreys[3];

// Each background the letters of a screen stand on: every colour beside a
// pixel of theirs that is none of the font's greys nor of the rules of the
// viewer and the table (19 and 23, whose middle line is the letters' grey).
std::set<uint8_t> backgrounds(const picture& p)
{
    std::set<uint8_t> out;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            if (p.pixels[size_t(y * p.width + x)] != letter)
                continue;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= p.width || v >= p.height)
                        continue;
                    const uint8_t c = p.pixels[size_t(v * p.width + u)];
                    if (!isgrey(c) && c != 19 && c != 23)
                        out.insert(c);
                }
        }
    return out;
}
}  // namespace

TEST(contrast, everyTextOfTheGoldenScreensStandsAtSevenToOne)
{
    std::map<uint8_t, double> standard, contrast;  // the letters' ratio to each background met
    int screens = 0;
    for (const std::string& name : names(QUORVEL_GOLDEN_DIR)) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".png" || name.find(".actual.") != std::string::npos)
            continue;
        const picture p = readpng(QUORVEL_GOLDEN_DIR "/" + name);
        ASSERT_EQ(p.width, 320) << name;
        screens++;
        for (uint8_t bg : backgrounds(p)) {
            pf_usepalette(true);
            contrast[bg] = ratio(letter, bg);
            EXPECT_GE(contrast[bg], 7.0) << name << ": letters on colour " << int(bg);
            pf_usepalette(false);
            standard[bg] = ratio(letter, bg);
        }
    }
    pf_usepalette(false);
    EXPECT_GE(screens, 20);
    // Black, the blue band and field, the table's yellow heading cells: the
    // backgrounds there are. In the VGA palette the letters stand at 8.2:1
    // on black, 5.2:1 on the blue and 2.4:1 on the yellow.
    ASSERT_EQ(standard.size(), 3u);
    EXPECT_NEAR(standard[0], 8.2, 0.05);
    EXPECT_NEAR(standard[1], 5.2, 0.1);
    EXPECT_LT(standard[14], 3.0);
    EXPECT_NEAR(contrast[0], 21.0, 0.05);
    EXPECT_NEAR(contrast[1], 13.3, 0.1);
    EXPECT_NEAR(contrast[14], 10.6, 0.1);
}

TEST(contrast, onlyTheEntriesOfTheContrastTableChange)
{
    for (int i = 0; i < 256; i++) {
        uint8_t vga[3], shown[3];
        pf_usepalette(false);
        pf_showncolour(uint8_t(i), vga);
        pf_usepalette(true);
        pf_showncolour(uint8_t(i), shown);
        bool listed = false;
        for (const pf_entry& e : pf_contrastpal)
            listed = listed || e.index == i;
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(vga[k], pf_dac8(pf_vgapal[i][k])) << i;
        EXPECT_EQ(std::equal(vga, vga + 3, shown), !listed) << i;
    }
    pf_usepalette(false);
}
