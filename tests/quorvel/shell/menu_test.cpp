// Start-up, the menu's keys and the ways the program ends.
#include "quorvel/game/state.h"
#include "quorvel/shell/shell.h"
#include "tests/support/support.h"

#include <climits>
#include <gtest/gtest.h>

TEST(startup, missingFontEndsWithStatusOne)
{
    std::string dir = scratchdir();
    runresult r = replay(dir, "Esc");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Font is depenetrated. Egglamer!!\n");
    // With the picture present and the metrics still absent, the message and status must be the
    // same as with neither file.
    writefile(dir + "/QUORFONT.BMP", readfile(std::string(QUORVEL_BIN_DIR) + "/QUORFONT.BMP"));
    r = replay(dir, "Esc");  // the metrics file is missing
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Font is depenetrated. Egglamer!!\n");
}

TEST(menu, nineAndEscEndWithStatusZero)
{
    std::string dir = gamedir();
    // The last script presses keys the menu ignores before Esc; they must change neither the
    // status nor the output.
    for (const char* script : {"Esc", "\"9\"", "\"7\" Up F1 \"x\" \"B\" \"+\" Esc"}) {
        runresult r = replay(dir, script);
        EXPECT_EQ(r.status, 0) << script;
        EXPECT_EQ(r.out, "") << script;
        EXPECT_EQ(r.err, "") << script;
    }
}

TEST(menu, scriptEndingEndsWithStatusThree)
{
    // The menu ignores "7" and waits for another key, so the script runs out there.
    runresult r = replay(gamedir(), "\"7\"");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "replay: script ended\n");
}

TEST(menu, screenIsTheMenuAndStaysSoAfterIgnoredKeys)
{
    std::string dir = gamedir();
    runresult r = replay(dir, "shot:menu \"7\" shot:seven Up F10 \"z\" \"B\" Enter shot:ignored Esc", {"--shots", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    picture menu = readpng(dir + "/menu.png");
    EXPECT_EQ(golden("menu", menu), "");
    EXPECT_EQ(readpng(dir + "/seven.png").pixels, menu.pixels);
    EXPECT_EQ(readpng(dir + "/ignored.png").pixels, menu.pixels);
    // The title stands at the top left; the last line is the one at row 120.
    const extent ink = inked(menu);
    EXPECT_LT(ink.top, 10);
    EXPECT_EQ(ink.left, 0);
    EXPECT_GE(ink.bottom, 120);
    EXPECT_LT(ink.bottom, 130);
    EXPECT_TRUE(greysonly(menu));
}

TEST(ticks, handlerCountsDownAndCountsArrivalsAtZero)
{
    teller = 0;
    negative = 0;
    // Going from 0 to -1 is not an arrival at zero, so nothing is counted.
    newhandler();
    EXPECT_EQ(teller, -1);
    EXPECT_EQ(negative, 0);
    teller = 300;
    // 299 ticks bring 300 down to 1; the next one arrives at 0 and is the one counted.
    for (int i = 0; i < 299; i++)
        newhandler();
    EXPECT_EQ(negative, 0);
    newhandler();
    EXPECT_EQ(teller, 0);
    EXPECT_EQ(negative, 1);
    newhandler();
    EXPECT_EQ(negative, 1);
    // The countdown wraps from the smallest 32-bit value to the largest, without counting an
    // arrival.
    teller = INT32_MIN;
    newhandler();
    EXPECT_EQ(teller, INT32_MAX);
    teller = 1;
    // The arrival count wraps too: one more after 255 gives 0.
    negative = 255;
    newhandler();
    EXPECT_EQ(negative, 0);
    // Both are globals that outlive this test, so they go back to zero for whatever runs next in
    // the process.
    teller = 0;
    negative = 0;
}
