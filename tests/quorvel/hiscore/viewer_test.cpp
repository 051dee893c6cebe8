// The high-score viewer: its lines, its header, where it opens and its keys.
#include "tests/quorvel/hiscore/hstest.h"

namespace {

// Tables 0 to 5 full of different entries; table 6 empty.
std::vector<uint8_t> fulltables()
{
    std::vector<uint8_t> img(hsize, 0);
    // Scores fall by 13 from one place to the next, so a table is in descending order, and the
    // days run from 10 to 28, which exist in every month. Entry 100 of table 1 becomes "Table 1
    // player 101" with 48500 points, dated 15 May 2000.
    for (int m = 0; m < 6; m++)
        for (int p = 0; p < 200; p++)
            putentry(img, m, p, "Table " + std::to_string(m) + " player " + std::to_string(p + 1),
                     50000 - 200 * m - 13 * p, std::to_string(10 + p % 19), uint8_t(1 + p % 12),
                     std::to_string(1990 + p % 30));
    return img;
}

// Everything the first page of table 0 shows in the golden picture: long
// and short names, a 32-character name, a negative score, a damaged month,
// an empty entry in the middle.
std::vector<uint8_t> showcase()
{
    std::vector<uint8_t> img(hsize, 0);
    putentry(img, 0, 0, "Ada", 98765);
    putentry(img, 0, 1, "Grace Brewster", 45000, "17", 11, "1999");
    putentry(img, 0, 2, std::string(32, 'i'), 1094861636);  // score bytes read "ABCD"
    putentry(img, 0, 3, "(anonymous)", 1200, "01", 1, "2000");
    putentry(img, 0, 4, "Month zero", 900, "09", 0, "2001");
    putentry(img, 0, 5, "Month thirteen", 800, "10", 13, "2001");
    // Index 6 is skipped and keeps its zero bytes, which is what makes it the empty entry between
    // two used ones.
    putentry(img, 0, 7, "After a gap", -1, "31", 12, "2024");
    // 2147483648 does not fit a 32-bit int, so the smallest score is reached by subtraction.
    putentry(img, 0, 8, "Lowest", -2147483647 - 1, "28", 2, "1988");
    return img;
}

// Rows y0 to y0 + n - 1 of a picture 320 wide.
std::vector<uint8_t> rows(const picture& p, int y0, int n)
{
    return std::vector<uint8_t>(p.pixels.begin() + 320 * y0, p.pixels.begin() + 320 * (y0 + n));
}

picture goldenpage(const char* name) { return readpng(std::string(QUORVEL_GOLDEN_DIR) + "/" + name + ".png"); }

// Later rows overwrite earlier ones, so the result is the lowest row on the screen with a non-zero
// pixel in column x, or -1 when that column is all colour 0.
int lastrow(const picture& p, int x)
{
    int row = -1;
    for (int y = 0; y < p.height; y++)
        if (at(p, x, y) != 0)
            row = y;
    return row;
}

}  // namespace

using hiscore_viewer = hiscoredir;

// An entry line drawn at any height is its line of the golden page and
// nothing beside it: the first page of the showcase with entry 0 lit (a
// month byte of 255 reads as the golden ???, as 13 does), and the empty
// table 6, whose lines are place numbers only.
TEST_F(hiscore_viewer, entryLinesAreTheirLinesOfTheGoldenPages)
{
    std::vector<uint8_t> img = showcase();
    putentry(img, 0, 5, "Month thirteen", 800, "10", 255, "2001");
    writefile("QUORVEL.HSC", img);
    loadhi();
    m1 = 0;
    i1 = 0;
    struct {
        int mode;
        const char* page;
    } tables[] = {{0, "hiscore_viewer"}, {6, "hiscore_viewer_table6"}};
    for (auto& t : tables) {
        const picture want = goldenpage(t.page);
        for (int l = 0; l < 16; l++)
            for (int y : {0, 30 + 10 * l, 190}) {
                clr(0);
                hiline(uint8_t(t.mode), uint8_t(l), int16_t(y));
                const picture got = screen();
                EXPECT_EQ(rows(got, y, 10), rows(want, 30 + 10 * l, 10)) << t.page << " line " << l << " at " << y;
                EXPECT_EQ(rows(got, 0, y), std::vector<uint8_t>(size_t(320 * y), 0)) << l << " at " << y;
                EXPECT_EQ(rows(got, y + 10, 190 - y), std::vector<uint8_t>(size_t(320 * (190 - y)), 0))
                    << l << " at " << y;
            }
    }
}

// The header drawn over a screen of colour 7 with a dot at (300, 25): rows
// 0 to 14 (heading and stripe) are the golden page's, the column titles
// are drawn over rows 15 to 29 without clearing them, and nothing below is
// touched.
TEST_F(hiscore_viewer, headerIsTheGoldenPagesOverWhatWasThere)
{
    struct {
        int mode;
        const char* page;
    } tables[] = {{0, "hiscore_viewer"}, {1, "hiscore_viewer_place101"}, {6, "hiscore_viewer_table6"}};
    for (auto& t : tables) {
        picture want = goldenpage(t.page);
        ASSERT_EQ(at(want, 300, 25), 0) << t.page;
        want.pixels[25 * 320 + 300] = 9;
        clr(7);
        box(0, 15, 319, 29, 0);
        plot(300, 25, 9);
        header(uint8_t(t.mode));
        const picture got = screen();
        EXPECT_EQ(rows(got, 0, 30), rows(want, 0, 30)) << t.page;
        EXPECT_EQ(rows(got, 30, 170), std::vector<uint8_t>(320 * 170, 7)) << t.page;
    }
}

// The headings of the seven tables, as the game has always written them.
TEST_F(hiscore_viewer, headings)
{
    const char* want[7] = {
        "High scores for Easy level, 16 problems",
        "High scores for A bit hard level, 16 problems",
        "High scores for Very hard level, 16 problems",
        "High scores for Normal, unlimited problems",
        "High scores for Equations, unlimited problems",
        "High scores for Hexadecimal, 16 problems",
        "High scores for ",
    };
    for (int m = 0; m < 7; m++)
        EXPECT_EQ(headertext(uint8_t(m)), want[m]);
}

// Where the viewer opens for the entry it is given.
TEST_F(hiscore_viewer, opensWithTheEntryOnTheNinthLineWhereItCan)
{
    writefile("QUORVEL.HSC", fulltables());
    loadhi();
    // The top is i - 8, held between 0 and 184, the last top that still fills 16 lines out of 200.
    // Entry 100 gives 92, entry 5 stays at 0, and entry 195 would give 187 but stops at 184.
    struct {
        int mode, i, top;
    } cases[] = {
        {0, 0, 0},     {0, 5, 0},     {2, 8, 0},     {2, 9, 1},     {1, 100, 92},
        {4, 183, 175}, {4, 192, 184}, {5, 195, 184}, {3, 199, 184},
    };
    for (auto& c : cases) {
        withkeys("shot:open Esc", [&] { viewhighscores(int16_t(c.mode), int16_t(c.i)); });
        EXPECT_EQ(m1, c.mode);
        EXPECT_EQ(i1, c.i);
        picture got = readpng(dir + "/open.png");
        EXPECT_EQ(got.pixels, viewerscreen(c.mode, c.top, c.mode, c.i).pixels) << c.i;
        // The lit line, and only it, has colour 1 at its right end.
        for (int k = 0; k < 16; k++)
            EXPECT_EQ(at(got, 319, 30 + 10 * k), c.top + k == c.i ? 1 : 0) << c.i << " line " << k;
        EXPECT_EQ(lastrow(got, 319), 30 + 10 * (c.i - c.top) + 9) << c.i;
    }
}

// Every key of the viewer, by replay from the menu; each screen is compared
// with the page it should show.
TEST_F(hiscore_viewer, keysPageAndSwitchTables)
{
    writefile("QUORVEL.HSC", fulltables());
    // Steps build on each other: each starts from the table and top line the one before it left. A
    // page is 15 lines, so one line stays in view, as from 1 to 16. Changing table goes back to
    // the top and wraps around the seven tables.
    struct {
        const char* keys;
        int mode, linje;
    } steps[] = {
        {"", 0, 0},
        {"Up", 0, 0},
        {"Down", 0, 1},
        {"PgDn", 0, 16},
        {"PgUp", 0, 1},
        {"PgUp", 0, 0},
        {"Down Down Down Down Down Down Down Down Down Down PgUp", 0, 0},
        {"End", 0, 184},
        {"Down", 0, 184},
        {"Up Up Up Up PgDn", 0, 184},
        {"PgUp", 0, 169},
        {"Home", 0, 0},
        {"F1 \"x\" Del Space key:200", 0, 0},
        {"End Enter", 1, 0},
        {"End \"+\"", 2, 0},
        {"End Right", 3, 0},
        {"End \"-\"", 2, 0},
        {"Left", 1, 0},
        {"Left", 0, 0},
        {"Left", 6, 0},
        {"End", 6, 184},
        {"Enter", 0, 0},
        {"\"-\"", 6, 0},
        {"\"+\"", 0, 0},
        {"Left Right", 0, 0},
        {"Left \"-\"", 5, 0},
        {"Right Right", 0, 0},
    };
    std::string script = "\"8\"";
    int n = 0;
    for (auto& s : steps)
        script += std::string(" ") + s.keys + " shot:k" + std::to_string(n++);
    // The first Esc leaves the viewer and the second ends the program from the menu.
    script += " Esc Esc";
    runresult r = replay(dir, script, {"--shots", dir});
    ASSERT_EQ(r.status, 0) << r.err;

    // The replay was a separate run of the program, so this process has to load the file itself
    // before it can draw the expected pages.
    loadhi();
    n = 0;
    for (auto& s : steps) {
        picture got = readpng(dir + "/k" + std::to_string(n++) + ".png");
        // The last two arguments name the marked entry, which remains entry 0 of table 0 whichever
        // table is on show.
        EXPECT_EQ(got.pixels, viewerscreen(s.mode, s.linje, 0, 0).pixels)
            << "after \"" << s.keys << "\" want table " << s.mode << " top " << s.linje;
    }
    EXPECT_EQ(readfile("QUORVEL.HSC"), fulltables());  // the viewer never writes
}

TEST_F(hiscore_viewer, goldenPages)
{
    writefile("QUORVEL.HSC", showcase());
    // Left from table 0 wraps to table 6, which showcase() leaves empty.
    runresult r = replay(dir, "\"8\" shot:first Left shot:six Esc Esc", {"--shots", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(golden("hiscore_viewer", readpng(dir + "/first.png")), "");
    EXPECT_EQ(golden("hiscore_viewer_table6", readpng(dir + "/six.png")), "");

    writefile("QUORVEL.HSC", fulltables());
    // The file has just been replaced, and this viewer runs inside the test process, so the tables
    // must be loaded again first.
    loadhi();
    withkeys("shot:hundred Esc", [] { viewhighscores(1, 100); });
    EXPECT_EQ(golden("hiscore_viewer_place101", readpng(dir + "/hundred.png")), "");
}
