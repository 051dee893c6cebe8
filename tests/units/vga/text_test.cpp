// Pixels, boxes, text drawing and measuring on the fixture font.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Each test gets a fresh mode 19 screen and the fixture font in slot 0, whose letters the tests
// use as A 3 pixels wide, B 2 and Z 0. The helpers read the screen memory directly, so they see
// what was drawn without going through the drawing code.
class drawing : public testing::Test {
  protected:
    // Closes slot 0 first, so a test can call it again for another spacing after SetUp has loaded
    // spacing 1. A failed ASSERT here leaves only this helper, not the test that called it.
    void load(int spacing)
    {
        closefont(0);
        writefixfont(spacing);
        ASSERT_EQ(initfont("FIX", 0), 0);
    }
    void SetUp() override
    {
        // Must come before load, since initfont finds the font pair by its bare name in the
        // current directory.
        ASSERT_EQ(chdir(scratchdir().c_str()), 0);
        cleanupvga();
        setgmode(19);
        // Colour i paints glyph value i + 1: value 1 shows as 100, value 2 as 101.
        for (uint8_t i = 0; i < 10; i++)
            setfontcol(i, uint8_t(100 + i));
        load(1);
    }
    void TearDown() override { closefont(0); }

    static uint8_t px(int x, int y) { return pf_screen()[y * 320 + x]; }
    static int count(uint8_t c)
    {
        int n = 0;
        for (int i = 0; i < 64000; i++)
            n += pf_screen()[i] == c;
        return n;
    }
};
}  // namespace

TEST_F(drawing, plotClipsEveryEdge)
{
    clr(7);
    // A check of the offset y * 320 + x alone would not do: (320, 0) gives 320, the start of the
    // next row, and (-320, 1) gives 0, both inside the screen.
    for (auto [x, y] : {std::pair{320, 0}, {0, 200}, {-1, 0}, {0, -1}, {-320, 1}, {32767, 0}})
        plot(int16_t(x), int16_t(y), 9);
    EXPECT_EQ(count(7), 64000);
    plot(319, 199, 9);
    plot(0, 0, 9);
    EXPECT_EQ(px(319, 199), 9);
    EXPECT_EQ(px(0, 0), 9);
}

TEST_F(drawing, boxOrdersCornersAndIncludesBorders)
{
    clr(0);
    box(0, 90, 319, 99, 5);
    EXPECT_EQ(count(5), 3200);
    clr(0);
    box(319, 99, 0, 90, 5);
    EXPECT_EQ(count(5), 3200);
    EXPECT_EQ(px(0, 90), 5);
    EXPECT_EQ(px(319, 99), 5);
    EXPECT_EQ(px(0, 89), 0);
    clr(0);
    box(3, 4, 3, 4, 6);
    EXPECT_EQ(count(6), 1);
    clr(0);
    box(-10, -10, 400, 300, 8);  // clipped to the screen, no write outside
    EXPECT_EQ(count(8), 64000);
    clr(3);
    EXPECT_EQ(posonx, 0);
    EXPECT_EQ(posony, 0);
}

TEST_F(drawing, glyphsDrawTheirValuesInFontColours)
{
    clr(0);
    setkoord(10, 20);
    gprintf("AB");
    EXPECT_EQ(px(10, 20), 100);  // value 1
    EXPECT_EQ(px(12, 29), 101);  // value 2
    EXPECT_EQ(px(11, 25), 0);    // value 0 is transparent
    EXPECT_EQ(px(14, 20), 102);  // B starts after 3 + spacing 1
    EXPECT_EQ(px(15, 29), 102);
    EXPECT_EQ(px(16, 20), 0);
    // A advances 3 + 1 and B 2 + 1, so the spacing follows the last letter too.
    EXPECT_EQ(posonx, 10 + 4 + 3);
    EXPECT_EQ(posony, 20);
    EXPECT_EQ(lenstr("AB"), 7);
}

TEST_F(drawing, emptyAndZeroWidthText)
{
    clr(0);
    setkoord(30, 40);
    gprintf("");
    EXPECT_EQ(posonx, 30);
    EXPECT_EQ(lenstr(""), 0);
    gprintf("Z");  // width 0: moves by the spacing alone
    EXPECT_EQ(posonx, 31);
    EXPECT_EQ(count(0), 64000);
}

TEST_F(drawing, lineBreaksWrapToTheTop)
{
    setkoord(50, 0);
    std::vector<int> ys;
    for (int i = 0; i < 20; i++) {
        gprintf("\r");
        ys.push_back(posony);
        EXPECT_EQ(posonx, 0);
    }
    // A break adds 10, but from 180 it goes to 0 instead of 190, so the 19th entry is 0.
    std::vector<int> want = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 0, 10};
    EXPECT_EQ(ys, want);
    setkoord(0, 0);
    gprintf("\r\r");
    EXPECT_EQ(posony, 20);
}

TEST_F(drawing, rightEdgeRules)
{
    clr(0);
    setkoord(318, 0);
    gprintf("A");  // cut at the edge, advances normally
    EXPECT_EQ(posonx, 322);
    EXPECT_EQ(posony, 0);
    EXPECT_EQ(px(318, 0), 100);
    EXPECT_EQ(px(319, 0), 100);

    clr(0);
    setkoord(319, 0);
    // A moves the position to 323; the break waits until B is to be drawn, which then ends at 0 +
    // 2 + 1 = 3.
    gprintf("AB");  // A drawn clipped at 319, then a line break; B at x 0
    EXPECT_EQ(px(319, 0), 100);
    EXPECT_EQ(px(0, 10), 102);
    EXPECT_EQ(px(0, 0), 0) << "the cut glyph does not reappear";
    EXPECT_EQ(posony, 10);
    EXPECT_EQ(posonx, 3);
}

TEST_F(drawing, negativeCoordinatesDropPixels)
{
    clr(0);
    // Columns 0 to 2 fall on x -2 to 0 and rows 0 to 9 on y -5 to 4, so just the third column's
    // lower half is visible.
    setkoord(-2, -5);
    gprintf("A");
    EXPECT_EQ(px(0, 4), 101);  // the glyph's bottom row, its third column
    EXPECT_EQ(count(101), 1);
    EXPECT_EQ(count(100), 0);
}

TEST_F(drawing, negativeSpacingShortensText)
{
    load(-1);
    EXPECT_EQ(lenstr("AB"), 3);  // 3 + 2 - 2
    EXPECT_EQ(lenstr("\r"), -1);
    setkoord(10, 0);
    gprintf("A");
    EXPECT_EQ(posonx, 12);
}

TEST(keys, getkeyJoinsExtendedKeys)
{
    ASSERT_EQ(pf_test_script("Up Esc Enter \"a\" F10 key:300 key:255"), 0);
    // Extended keys arrive as one number, 256 plus the scan code: Up is 256 + 72 = 328.
    for (int want : {328, 27, 13, 97, 324, 300, 255})
        EXPECT_EQ(getkey(), want);
}

TEST_F(drawing, eachLineDrawnIsReportedWhereItBeginsAndALineDrawnOnIsReportedWhole)
{
    // Drops whatever was reported earlier, so the list below holds this test's lines alone.
    pf_takesaid();
    setkoord(50, 20);
    gprintf("AB\rBA\r\rA");  // lines at (50,20), (0,30), none, (0,50)
    setkoord(100, 100);
    for (const char* letter : {"A", "B", "B"})  // drawn letter by letter
        gprintf(letter);
    setkoord(100, 100);
    gprintf("AA");  // over the same place: the screen now shows this
    // Unlike "ABB", which "AA" replaces in the report, the earlier "A" at (0, 50) stays listed
    // beside this "B"; other lines were drawn between the two.
    setkoord(0, 50);
    gprintf("B");  // a new line where one was drawn before
    std::vector<std::string> got;
    std::vector<std::pair<int, int>> at;
    for (const pf_said& s : pf_takesaid()) {
        got.push_back(s.text);
        at.push_back({s.x, s.y});
    }
    EXPECT_EQ(got, (std::vector<std::string>{"AB", "BA", "A", "AA", "B"}));
    EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{50, 20}, {0, 30}, {0, 50}, {100, 100}, {0, 50}}));
}
