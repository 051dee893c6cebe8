// The instructions screen and the hexadecimal multiplication table, run
// through the whole program.
#include "platform/platform.h"
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Runs the program on `script` with screenshots into its directory and
// reads the named ones back.
std::vector<picture> shots(const std::string& script, const std::vector<std::string>& names)
{
    std::string dir = gamedir();
    runresult r = replay(dir, script, {"--shots", dir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<picture> out;
    for (const std::string& n : names) {
        out.push_back(readpng(dir + "/" + n + ".png"));
        EXPECT_EQ(out.back().width, 320) << n;
    }
    return out;
}

// The real font loaded in this process, with the game's colours, to draw
// what a label should look like.
class realfont : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(gamedir().c_str()), 0);
        ASSERT_TRUE(usegamefont());
    }
    void TearDown() override { closefont(0); }
};
}  // namespace

TEST(instruct, zeroShowsTheInstructionsUntilAnyKey)
{
    std::vector<picture> p = shots("shot:menu \"0\" shot:instruct Up shot:back1 \"0\" Esc shot:back2 Esc",
                                   {"menu", "instruct", "back1", "back2"});
    const picture& in = p[1];
    ASSERT_FALSE(in.pixels.empty());
    EXPECT_EQ(golden("instruct", in), "");
    EXPECT_NE(in.pixels, p[0].pixels);
    EXPECT_TRUE(greysonly(in));
    // Fourteen texts with four blank lines between them: the last line is
    // the one at row 160, the first starts at the top-left corner.
    const extent ink = inked(in);
    EXPECT_LT(ink.top, 10);
    EXPECT_EQ(ink.left, 0);
    EXPECT_GE(ink.bottom, 160);
    EXPECT_LT(ink.bottom, 170);
    for (int x = 0; x < 320; x++)
        for (int y : {10, 11, 40, 41, 130, 131})  // the blank lines' upper rows
            ASSERT_EQ(at(in, x, y), 0) << x << "," << y;
    // Up (an extended key) and Esc both leave it; the menu is drawn afresh.
    EXPECT_EQ(p[2].pixels, p[0].pixels);
    EXPECT_EQ(p[3].pixels, p[0].pixels);
}

TEST(gangtable, colonAndBothAsOpenTheSameTableUntilAnyKey)
{
    std::vector<picture> p = shots("shot:menu \":\" shot:colon Up shot:back1 \"A\" shot:capital Esc shot:back2 "
                                   "\"a\" shot:small F10 shot:back3 \"0\" Down \"7\" Esc",
                                   {"menu", "colon", "back1", "capital", "back2", "small", "back3"});
    ASSERT_FALSE(p[1].pixels.empty());
    EXPECT_EQ(golden("gangtable", p[1]), "");
    EXPECT_NE(p[1].pixels, p[0].pixels);
    EXPECT_EQ(p[3].pixels, p[1].pixels);
    EXPECT_EQ(p[5].pixels, p[1].pixels);
    for (int k : {2, 4, 6})
        EXPECT_EQ(p[size_t(k)].pixels, p[0].pixels) << "menu after the table, shot " << k;
}

TEST(gangtable, gridLinesFillsAndMargins)
{
    std::vector<picture> p = shots("\"A\" shot:table Esc Esc", {"table"});
    const picture& t = p[0];
    ASSERT_FALSE(t.pixels.empty());

    // Rows 9 to 13; the title, drawn after them, reaches row 9 with the
    // descender of its "p", so that row is whole only right of the title.
    const uint8_t bands[] = {19, 23, 27, 23, 19};
    for (int x = 0; x < 320; x++)
        for (int k = 0; k < 5; k++)
            if (k > 0 || x >= 200) {
                ASSERT_EQ(at(t, x, 9 + k), bands[k]) << x << "," << 9 + k;
            }
    int cut = 0;
    for (int x = 0; x < 200; x++) {
        uint8_t c = at(t, x, 9);
        ASSERT_TRUE(c == 19 || isgrey(c)) << x;
        cut += c != 19;
    }
    EXPECT_GT(cut, 0) << "the title's descender";
    EXPECT_LT(cut, 10);

    // The title sits above the bands, from the corner, in the font's greys.
    bool title = false;
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 320; x++) {
            uint8_t c = at(t, x, y);
            ASSERT_TRUE(c == 0 || isgrey(c)) << x << "," << y;
            title |= c != 0 && x < 10;
        }
    EXPECT_TRUE(title);

    // Right of the grid nothing is drawn below the bands.
    for (int y = 14; y < 200; y++)
        for (int x = 289; x < 320; x++)
            ASSERT_EQ(at(t, x, y), 0) << x << "," << y;

    // Every right grid line runs the full height; every bottom line but the
    // last row's (at y 200, off the screen) crosses the grid.
    for (int i = 0; i < 17; i++)
        for (int y = 14; y < 200; y++)
            ASSERT_EQ(at(t, 17 * i + 16, y), 27) << 17 * i + 16 << "," << y;
    for (int j = 0; j < 16; j++)
        for (int x = 0; x < 289; x++)
            ASSERT_EQ(at(t, x, 11 * j + 24), 27) << x << "," << 11 * j + 24;

    // The corner cell is plain yellow. The lowest row of the screen is the
    // last grid row's fill, split by the grid lines: its bottom line would
    // be at y 200. The labels' shadows reach that row, in the dark greys.
    for (int y = 14; y < 24; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(at(t, x, y), 14) << x << "," << y;
    for (int i = 0; i < 17; i++) {
        const uint8_t fill = i == 0 ? 14 : 1;
        int filled = 0;
        for (int x = 17 * i; x < 17 * i + 16; x++) {
            uint8_t c = at(t, x, 199);
            ASSERT_TRUE(c == fill || c == fontgreys[0] || c == fontgreys[1]) << x << " colour " << int(c);
            filled += c == fill;
        }
        EXPECT_GE(filled, 8) << "column " << i;
    }

    // Inside every fill: the fill colour (header cells yellow, body blue) or
    // the label's greys, and a label in every cell but the corner.
    for (int j = 0; j < 17; j++)
        for (int i = 0; i < 17; i++) {
            uint8_t fill = i * j == 0 ? 14 : 1;
            int filled = 0;
            for (int y = 11 * j + 14; y <= std::min(11 * j + 23, 199); y++)
                for (int x = 17 * i; x <= 17 * i + 15; x++) {
                    uint8_t c = at(t, x, y);
                    ASSERT_TRUE(c == fill || isgrey(c))
                        << "cell " << i << "," << j << " pixel " << x << "," << y << " colour " << int(c);
                    filled += c == fill;
                }
            EXPECT_GT(filled, 80) << "cell " << i << "," << j;
            if (i + j > 0) {
                EXPECT_LT(filled, 160) << "cell " << i << "," << j << " has no label";
            }
        }
}

TEST_F(realfont, tableLabelsReadTheProducts)
{
    std::vector<picture> p = shots("\":\" shot:table Esc Esc", {"table"});
    const picture& t = p[0];
    ASSERT_FALSE(t.pixels.empty());
    // column, row, label
    struct {
        int i, j;
        const char* label;
    } cases[] = {
        {15, 15, "E1"}, {16, 16, "100"}, {10, 0, "A"},   {16, 0, "10"},  {0, 9, "9"},
        {0, 16, "10"},  {3, 5, "F"},     {12, 13, "9C"}, {16, 15, "F0"}, {1, 1, "1"},
    };
    for (auto& c : cases) {
        // The cell as it should be: its fill, and the label ending at 17i + 14.
        const int16_t x = int16_t(17 * c.i), y = int16_t(11 * c.j + 14);
        const uint8_t fill = c.i * c.j == 0 ? 14 : 1;
        clr(0);
        box(x, y, int16_t(x + 15), int16_t(y + 9), fill);
        setkoord(int16_t(x + 14 - lenstr(c.label)), int16_t(y + 1));
        gprintf(c.label);
        int text = 0;
        for (int yy = y; yy <= std::min(y + 9, 199); yy++)
            for (int xx = x; xx <= x + 15; xx++) {
                uint8_t want = pf_screen()[yy * 320 + xx];
                text += want != fill;
                ASSERT_EQ(at(t, xx, yy), want)
                    << "cell " << c.i << "," << c.j << " (" << c.label << ") at " << xx << "," << yy;
            }
        EXPECT_GT(text, 5) << c.label;
    }
}
