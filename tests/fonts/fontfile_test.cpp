// The generated QUORFONT.BMP / QUORFONT.BMX pair: files of the formats the
// game reads, the font as the game's own loader takes it, and the game's
// texts fitting the screen as the game measures them.
#include "quorvel/shell/texts.h"
#include "tests/support/support.h"

#include "quorvel/shell/shell.h"
#include "units/vga/vga.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | uint32_t(b[at + 1] << 8); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

// The pair as built and as the game loads it, in slot 0 of the vga unit.
struct builtpair {
    std::vector<uint8_t> bmp;
    std::string bmx;
    int W = 0, H = 0;
    bool loaded = false;

    uint8_t pixel(int x, int y) const { return fpoint(uint16_t(y * W + x)); }
    int width(int c) const { return fdata(uint16_t(3 * c + 2)); }
    int left(int c) const { return fdata(uint16_t(3 * c)); }
    int top(int c) const { return fdata(uint16_t(3 * c + 1)); }
    // A glyph as text: its width, then its pixel values row by row.
    std::string glyph(int c) const
    {
        std::string g = std::to_string(width(c)) + ":";
        for (int dy = 0; dy < fdata(768); dy++)
            for (int dx = 0; dx < width(c); dx++)
                g += char('0' + pixel(left(c) + dx, top(c) + dy));
        return g;
    }
};

const builtpair& font()
{
    static builtpair loaded = [] {
        builtpair f;
        const std::string dir = gamedir();
        f.bmp = readfile(dir + "/QUORFONT.BMP");
        const std::vector<uint8_t> text = readfile(dir + "/QUORFONT.BMX");
        f.bmx.assign(text.begin(), text.end());
        f.loaded = chdir(dir.c_str()) == 0 && usegamefont();
        f.W = fontxsize[0];
        f.H = fontysize[0];
        return f;
    }();
    return loaded;
}

// The sheet and metrics are only worth inspecting once the game loads them.
void needloaded()
{
    const builtpair& f = font();
    ASSERT_TRUE(f.loaded) << "the game's loader refuses the font pair";
    ASSERT_EQ(f.W, 192);
}

TEST(fontbmp, isAStandardUncompressed8BitBitmap)
{
    const builtpair& f = font();
    ASSERT_GE(f.bmp.size(), 1078u);
    EXPECT_EQ(f.bmp[0], 'B');
    EXPECT_EQ(f.bmp[1], 'M');
    EXPECT_EQ(le32(f.bmp, 2), f.bmp.size());
    EXPECT_EQ(le32(f.bmp, 10), 1078u);  // pixel data offset
    EXPECT_EQ(le32(f.bmp, 14), 40u);    // BITMAPINFOHEADER
    EXPECT_EQ(le32(f.bmp, 18), 192u);   // width
    int32_t height = static_cast<int32_t>(le32(f.bmp, 22));
    EXPECT_GT(height, 0);            // positive: bottom row first
    EXPECT_EQ(le16(f.bmp, 26), 1u);  // planes
    EXPECT_EQ(le16(f.bmp, 28), 8u);  // bits per pixel
    EXPECT_EQ(le32(f.bmp, 30), 0u);  // BI_RGB
    uint32_t colours = le32(f.bmp, 46);
    EXPECT_TRUE(colours == 0 || colours == 256);
    // 192 bytes per row needs no padding, so the rows fill the rest exactly.
    EXPECT_EQ(f.bmp.size(), 1078u + 192u * static_cast<uint32_t>(height));
    EXPECT_LE(f.bmp.size(), 64000u);
}

TEST(fontbmp, paletteShowsGlyphValuesAsRisingGreys)
{
    const builtpair& f = font();
    ASSERT_GE(f.bmp.size(), 1078u);
    auto entry = [&](int i) { return &f.bmp[54 + 4 * i]; };  // B, G, R, 0
    EXPECT_EQ(entry(0)[0] + entry(0)[1] + entry(0)[2], 0);
    for (int v = 1; v <= 4; v++) {
        const uint8_t* e = entry(v);
        EXPECT_EQ(e[0], e[1]) << "palette entry " << v;
        EXPECT_EQ(e[1], e[2]) << "palette entry " << v;
        EXPECT_GT(e[0], entry(v - 1)[0]) << "palette entry " << v;
    }
}

TEST(fontmetrics, theTextHoldsExactlyWhatTheLoaderTakes)
{
    needloaded();
    if (HasFatalFailure())
        return;
    const builtpair& f = font();
    // 770 whole numbers, every one in the byte the game keeps it in, so that
    // none wraps on the way in.
    std::istringstream in(f.bmx);
    std::vector<long> n;
    for (long v; in >> v;)
        n.push_back(v);
    EXPECT_TRUE(in.eof()) << "something other than numbers in the metrics";
    ASSERT_EQ(n.size(), 770u);
    for (size_t i = 0; i < 768; i++) {
        ASSERT_GE(n[i], 0) << "metric " << i;
        ASSERT_LE(n[i], 255) << "metric " << i;
        ASSERT_EQ(fdata(uint16_t(i)), n[i]) << "metric " << i;
    }
    EXPECT_EQ(n[768], 10);
    EXPECT_EQ(fdata(768), 10);
    EXPECT_GE(n[769], -128);
    EXPECT_LE(n[769], 127);
    EXPECT_EQ(int8_t(fdata(769)), n[769]);
    for (int c = 0; c < 32; c++)
        EXPECT_EQ(f.width(c), 0) << "code " << c;
    for (int c = 32; c < 256; c++)
        EXPECT_GT(f.width(c), 0) << "code " << c;
}

TEST(fontsheet, holdsOnlyTheFourGreyValues)
{
    needloaded();
    if (HasFatalFailure())
        return;
    const builtpair& f = font();
    for (int y = 0; y < f.H; y++)
        for (int x = 0; x < f.W; x++)
            ASSERT_LE(f.pixel(x, y), 4) << "sheet pixel " << x << "," << y;
}

TEST(fontsheet, everyVisibleCharacterHasABrightDistinctGlyph)
{
    needloaded();
    if (HasFatalFailure())
        return;
    const builtpair& f = font();
    for (int c = 33; c < 256; c++) {
        if (c == 255)
            continue;  // no-break space
        EXPECT_NE(f.glyph(c).find('4'), std::string::npos) << "code " << c << " has no bright pixel";
    }
    for (int c : {32, 255})
        EXPECT_EQ(f.glyph(c).find_first_not_of('0', f.glyph(c).find(':') + 1), std::string::npos);
    // A glyph equal to another one is a copy-and-paste slip; only the two
    // spaces may look alike.
    for (int a = 32; a < 256; a++)
        for (int b = a + 1; b < 256; b++)
            if (!(a == 32 && b == 255)) {
                EXPECT_NE(f.glyph(a), f.glyph(b)) << "codes " << a << " and " << b;
            }
}

TEST(fontsheet, plainTextKeepsTheTopRowClearAndTheCursorIsSolid)
{
    needloaded();
    if (HasFatalFailure())
        return;
    const builtpair& f = font();
    // Row 0 is the air between text lines 10 pixels apart.
    for (int c = 32; c < 127; c++)
        for (int dx = 0; dx < f.width(c); dx++)
            EXPECT_EQ(f.pixel(f.left(c) + dx, f.top(c)), 0) << "code " << c;
    // 219, the input cursor, is a block: every pixel of at least 8 rows set.
    int fullrows = 0;
    for (int dy = 0; dy < 10; dy++) {
        bool full = true;
        for (int dx = 0; dx < f.width(219); dx++)
            full = full && f.pixel(f.left(219) + dx, f.top(219) + dy) != 0;
        fullrows += full;
    }
    EXPECT_GE(fullrows, 8);
    EXPECT_GE(f.width(219), 3);
}

TEST(fontfit, theGamesTextsFitOneScreenLine)
{
    needloaded();
    if (HasFatalFailure())
        return;
    const builtpair& f = font();
    for (const screentext& t : gametexts())
        for (const std::string& line : textlines(t.text))
            EXPECT_LE(lenstr(line), 319) << t.screen << ": \"" << line << "\"";
    // The longest line needs the narrow letters: a font of plain 5-pixel
    // advances would not fit it.
    const std::string longest = textlines(instructtext[1])[0];
    ASSERT_EQ(longest.size(), 72u);
    EXPECT_LT(lenstr(longest), 72 * 5);

    // High score viewer: dates start at x 220.
    for (const char* date : {"28. September 2001", "05. September 2001", "30. November 2099"})
        EXPECT_LE(220 + lenstr(date), 320) << date;
    // Rank and a 32-character name of ordinary letters, then the score right
    // aligned to end at x 210, with a blank's room between them.
    std::string rankname = std::string("200. ") + "Wolfgang Amadeus Mozart Senior X";
    ASSERT_EQ(rankname.size(), 5u + 32u);
    EXPECT_LE(lenstr(rankname) + lenstr(" "), 210 - lenstr("-2147483648"));

    // Hex table labels up to 3 characters right-aligned in 15-pixel cells.
    for (const char* label : {"100", "E1", "FF", "C4", "A8", "B0", "D2"})
        EXPECT_LE(lenstr(label), 15) << label;
    for (char c : std::string("0123456789ABCDEF"))
        EXPECT_LE(f.width(static_cast<unsigned char>(c)), 4) << c;
}

}  // namespace
