// Checks the generated QUORFONT.BMP / QUORFONT.BMX pair against the formats
// the game's loader reads, and that the game's own texts fit the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef QUORFONT_DIR
#error "QUORFONT_DIR must name the directory holding the generated font pair"
#endif

namespace {

std::vector<uint8_t> slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

// The numbers of a BMX file as the loader sees them: maximal runs of '-' and
// digits, everything else separates.
std::vector<long> bmx_numbers(const std::vector<uint8_t>& text)
{
    std::vector<long> out;
    std::string run;
    for (size_t i = 0; i <= text.size(); i++) {
        char c = i < text.size() ? static_cast<char>(text[i]) : ' ';
        if (c == '-' || (c >= '0' && c <= '9')) {
            run += c;
        } else if (!run.empty()) {
            out.push_back(std::stol(run));
            run.clear();
        }
    }
    return out;
}

struct Font {
    std::vector<uint8_t> bmp;
    std::vector<long> numbers;
    uint8_t m[770] = {};
    int W = 0, H = 0;

    // Sheet pixel (x, y), y = 0 the top row, addressed the way the loader does.
    uint8_t pixel(int x, int y) const { return bmp[886 + W * (H - y) + x]; }
    int width(int c) const { return m[3 * c + 2]; }
    int spacing() const { return static_cast<int8_t>(m[769]); }
    int lenstr(const std::string& s) const
    {
        int n = 0;
        for (unsigned char c : s)
            n += spacing() + width(c);
        return n;
    }
    // A glyph as text: its width, then its pixel values row by row.
    std::string glyph(int c) const
    {
        std::string g = std::to_string(width(c)) + ":";
        for (int dy = 0; dy < m[768]; dy++)
            for (int dx = 0; dx < width(c); dx++)
                g += static_cast<char>('0' + pixel(m[3 * c] + dx, m[3 * c + 1] + dy));
        return g;
    }
};

const Font& font()
{
    static Font loaded = [] {
        Font f;
        f.bmp = slurp(std::string(QUORFONT_DIR) + "/QUORFONT.BMP");
        f.numbers = bmx_numbers(slurp(std::string(QUORFONT_DIR) + "/QUORFONT.BMX"));
        if (f.bmp.size() >= 1078) {
            f.W = f.bmp[18] + 256 * f.bmp[19];
            f.H = f.bmp[22] + 256 * f.bmp[23];
        }
        for (size_t i = 0; i < 770 && i < f.numbers.size(); i++)
            f.m[i] = static_cast<uint8_t>(f.numbers[i] & 0xFF);
        return f;
    }();
    return loaded;
}

// The sheet and metrics are only worth inspecting once the containers are sound.
void require_sound_files()
{
    const Font& f = font();
    ASSERT_GE(f.bmp.size(), 1078u + 192u) << "QUORFONT.BMP missing or truncated";
    ASSERT_EQ(f.numbers.size(), 770u);
    ASSERT_EQ(f.W, 192);
    ASSERT_EQ(f.bmp.size(), 1078u + 192u * f.H);
}

TEST(FontBmp, IsAStandardUncompressed8BitBitmap)
{
    const Font& f = font();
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

TEST(FontBmp, PaletteShowsGlyphValuesAsRisingGreys)
{
    const Font& f = font();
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

TEST(FontMetrics, LineHeightSpacingAndGlyphPlacement)
{
    require_sound_files();
    if (HasFatalFailure())
        return;
    const Font& f = font();
    EXPECT_EQ(f.numbers[768], 10);
    EXPECT_GE(f.numbers[769], -128);
    EXPECT_LE(f.numbers[769], 127);
    for (int i = 0; i < 768; i++) {
        ASSERT_GE(f.numbers[i], 0) << "metric " << i;
        ASSERT_LE(f.numbers[i], 255) << "metric " << i;
    }
    for (int c = 0; c < 32; c++)
        EXPECT_EQ(f.width(c), 0) << "code " << c;
    for (int c = 32; c < 256; c++) {
        EXPECT_GT(f.width(c), 0) << "code " << c;
        EXPECT_LE(f.m[3 * c] + f.width(c), f.W) << "code " << c;
        EXPECT_LE(f.m[3 * c + 1] + f.m[768], f.H) << "code " << c;
    }
}

TEST(FontSheet, HoldsOnlyTheFourGreyValues)
{
    require_sound_files();
    if (HasFatalFailure())
        return;
    const Font& f = font();
    for (int y = 0; y < f.H; y++)
        for (int x = 0; x < f.W; x++)
            ASSERT_LE(f.pixel(x, y), 4) << "sheet pixel " << x << "," << y;
}

TEST(FontSheet, EveryVisibleCharacterHasABrightDistinctGlyph)
{
    require_sound_files();
    if (HasFatalFailure())
        return;
    const Font& f = font();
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

TEST(FontSheet, PlainTextKeepsTheTopRowClearAndTheCursorIsSolid)
{
    require_sound_files();
    if (HasFatalFailure())
        return;
    const Font& f = font();
    // Row 0 is the air between text lines 10 pixels apart.
    for (int c = 32; c < 127; c++)
        for (int dx = 0; dx < f.width(c); dx++)
            EXPECT_EQ(f.pixel(f.m[3 * c] + dx, f.m[3 * c + 1]), 0) << "code " << c;
    // 219, the input cursor, is a block: every pixel of at least 8 rows set.
    int full_rows = 0;
    for (int dy = 0; dy < 10; dy++) {
        bool full = true;
        for (int dx = 0; dx < f.width(219); dx++)
            full = full && f.pixel(f.m[3 * 219] + dx, f.m[3 * 219 + 1] + dy) != 0;
        full_rows += full;
    }
    EXPECT_GE(full_rows, 8);
    EXPECT_GE(f.width(219), 3);
}

TEST(FontFit, TheGamesTextsFitOneScreenLine)
{
    require_sound_files();
    if (HasFatalFailure())
        return;
    const Font& f = font();
    const char* const lines[] = {
        "Your task is simple: As fast as possible you must solve the mathematical",
        "1. Start easy game, 16 problems",
        "2. Start a bit hard game, 16 problems",
        "3. Start very hard game, 16 problems",
        "4. Start normal game, unlimited (3 wrong and you're out)",
        "5. Start equations game, unlimited",
        "6. Start hexadecimal game, 16 problems",
        "8. View high scores",
        "9. Exit game",
        "0. Quick instructions",
        "A. Hexadecimal multiplication table",
        "ZINDRAKO",
        "problems given to you. The faster the more the score.",
        "Solve a problem in 0.5 seconds and you will get 858 points.",
        "USING A CALCULATOR IS STRICTLY PROHIBITED! And you would never be a",
        "great scorer on the easier levels anyway. This game is meant for",
        "training your skull.",
        "Hexadecimal multiplication table",
        "Problem 16, hexadecimal, 16 problems:",
        "Score: 16480      Wrong answers: 2   Difficulty: 14",
        "Your score of -2147483648 was not even enough to enter the",
        "list. Better game next time!",
        "Congratulations, you have entered the hall of fame.",
        "Your score is 2147483647 and your place is 200.",
        "High scores for Equations, unlimited problems",
        "x\xfd - 3x + 2 = 0",
    };
    for (const char* line : lines)
        EXPECT_LE(f.lenstr(line), 319) << line;
    // The longest line needs the narrow letters: a font of plain 5-pixel
    // advances would not fit it.
    EXPECT_LT(f.lenstr(lines[0]), 72 * 5);

    // High score viewer: dates start at x 220.
    for (const char* date : {"28. September 2001", "05. September 2001", "30. November 2099"})
        EXPECT_LE(220 + f.lenstr(date), 320) << date;
    // Rank and a 32-character name of ordinary letters, then the score right
    // aligned to end at x 210, with a blank's room between them.
    std::string rank_name = std::string("200. ") + "Wolfgang Amadeus Mozart Senior X";
    ASSERT_EQ(rank_name.size(), 5u + 32u);
    EXPECT_LE(f.lenstr(rank_name) + f.lenstr(" "), 210 - f.lenstr("-2147483648"));

    // Hex table labels up to 3 characters right-aligned in 15-pixel cells.
    for (const char* label : {"100", "E1", "FF", "C4", "A8", "B0", "D2"})
        EXPECT_LE(f.lenstr(label), 15) << label;
    for (char c : std::string("0123456789ABCDEF"))
        EXPECT_LE(f.width(static_cast<unsigned char>(c)), 4) << c;
}

}  // namespace
