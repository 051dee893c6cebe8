// Games at another pace: without the clock (--untimed) or with one N times
// slower (--time xN). Their answers score by the clock they were played
// with, their journal lines carry the pace in the mode, and they never
// touch the score file.
#include "tests/quorvel/game/play.h"

#include "quorvel/journal/journal.h"

namespace {
using paced = gameplay;

// Answers the problem right after `waits` ticks (one or more wait:N).
answer answerafter(const std::string& waits)
{
    keys(typed(expected()) + waits + " Enter");
    showproblem();
    return takeanswer();
}
}  // namespace

TEST_F(paced, aSlowerClockScoresAsForThatFractionOfTheTicks)
{
    // Worked by hand: at x10, 180 ticks (9.9 s) are 18 ticks of the slowed
    // clock, which earn 702 points as one second does at the game's own
    // pace; 9 ticks are none yet; 3000 run the slowed clock out.
    const struct {
        int16_t pace;
        const char* waits;
        int32_t ticks, points;
    } cases[] = {
        {10, "wait:9", 0, 1030},         {10, "wait:10", 1, 1010},   {10, "wait:180", 18, 702},
        {10, "wait:549", 54, 241},       {10, "wait:2999", 299, 10}, {10, "wait:3000", 300, 10},
        {10, "wait:90000", 300, 10},     {2, "wait:36", 18, 702},    {2, "wait:37", 18, 702},
        {3, "wait:100 wait:8", 36, 439}, {1, "wait:18", 18, 702},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x" << c.pace << " " << c.waits);
        pace = c.pace;
        addition(uint32_t(c.ticks) + 3);
        const answer a = answerafter(c.waits);
        EXPECT_TRUE(a.right);
        EXPECT_EQ(a.ticks, c.ticks);
        EXPECT_EQ(a.points, c.points);
        EXPECT_EQ(score, c.points);
    }
    // Each answer's slowed ticks count from its own start: 15 ticks then 5
    // are one slowed tick and none, not one and one.
    pace = 10;
    addition(1);
    EXPECT_EQ(answerafter("wait:15").ticks, 1);
    makeproblem();
    EXPECT_EQ(answerafter("wait:5").ticks, 0);
    pace = 1;
}

TEST_F(paced, withoutTheClockEveryRightAnswerScoresAsAnInstantOne)
{
    pace = 0;
    for (const char* waits : {"wait:0", "wait:54", "wait:299", "wait:300", "wait:100000"}) {
        SCOPED_TRACE(waits);
        addition(9);
        const answer a = answerafter(waits);
        EXPECT_TRUE(a.right);
        EXPECT_EQ(a.ticks, 0);
        EXPECT_EQ(a.points, 1030);
        EXPECT_EQ(negative, 0) << "the clock never runs out";
    }
    pace = 1;
}

TEST(pacedmodes, theJournalsModeCarriesThePaceAndReadsBack)
{
    const struct {
        const char* mode;
        int16_t pace;
        const char* written;
    } cases[] = {
        {"1", 0, "1 untimed"},
        {"6", 10, "6 x10"},
        {"drill", 2, "drill x2"},
        {"challenge", 0, "challenge untimed"},
        {"lesson tables 6-9.txt (20)", 3, "lesson tables 6-9.txt (20) x3"},
        {"1", 1, "1"},
        {"lesson x3 (16)", 1, "lesson x3 (16)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(pacedmode(c.mode, c.pace), c.written);
        std::string base;
        EXPECT_EQ(modepace(c.written, &base), c.pace);
        EXPECT_EQ(base, c.mode);
    }
    // What no writer writes is a mode of its own, at the game's own pace.
    for (const char* mode :
         {"1 x1", "1 x11", "1 x02", "1 x", "untimed", " untimed", "1untimed", "lesson a.txt (3) X2"}) {
        std::string base;
        EXPECT_EQ(modepace(mode, &base), 1) << mode;
        EXPECT_EQ(base, mode);
    }
    EXPECT_EQ(menugame("1 untimed"), nullptr) << "no score table takes a game at another pace";
}

namespace {
// A whole easy game answered right, problem n after `wait(n)` ticks, then
// the result screen, then Esc at the menu; the run's journal lines.
std::vector<jline> easygame(const std::string& dir, const std::vector<std::string>& args,
                            const std::function<int(int)>& wait)
{
    pf_randomize(11);
    const std::vector<std::string> right = rightanswers(gamemodes[0], 16);
    std::string script = "\"1\" ";
    for (int n = 0; n < 16; n++)
        script += typed(right[size_t(n)]) + "wait:" + std::to_string(wait(n)) + " Enter ";
    std::vector<std::string> all = {"--seed", "11", "--shots", dir};
    all.insert(all.end(), args.begin(), args.end());
    runresult r = replay(dir, script + "shot:over Enter Esc", all);
    EXPECT_EQ(r.status, 0) << r.err;
    jbook b;
    EXPECT_EQ(jload((dir + "/QUORVEL.CSV").c_str(), b), 0);
    return b.lines;
}
}  // namespace

TEST(pacedgames, anUntimedGameScoresAlikeWhateverTheWaitsAndNeverTouchesTheScoreFile)
{
    const std::vector<uint8_t> hsc(60200, 7);
    for (bool hadfile : {false, true}) {
        SCOPED_TRACE(hadfile ? "a score file there" : "no score file");
        const std::string quick = gamedir(), slow = gamedir();
        if (hadfile) {
            writefile(quick + "/QUORVEL.HSC", hsc);
            writefile(slow + "/QUORVEL.HSC", hsc);
        }
        const std::vector<jline> a = easygame(quick, {"--untimed"}, [](int) { return 0; });
        const std::vector<jline> b = easygame(slow, {"--untimed"}, [](int n) { return 37 * n * n; });
        ASSERT_EQ(a.size(), 16u);
        ASSERT_EQ(b.size(), 16u);
        for (size_t k = 0; k < 16; k++) {
            EXPECT_EQ(b[k].mode, "1 untimed");
            EXPECT_EQ(b[k].right, 1);
            EXPECT_EQ(b[k].points, 1030);
            EXPECT_EQ(b[k].ticks, 0);
            EXPECT_EQ(b[k].score, a[k].score);
        }
        EXPECT_EQ(b.back().score, 16 * 1030);
        for (const std::string& dir : {quick, slow}) {
            if (hadfile) {
                EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), hsc);
            } else {
                EXPECT_FALSE(exists(dir + "/QUORVEL.HSC"));
            }
            EXPECT_FALSE(exists(dir + "/QUORVEL.HSC.lock")) << "the score file is not even locked";
        }
    }
}

TEST(pacedgames, aSlowedGameIsMarkedAndEndsWithoutTheScoreEntry)
{
    const std::string dir = gamedir();
    const std::vector<jline> lines = easygame(dir, {"--time", "x10"}, [](int) { return 180; });
    ASSERT_EQ(lines.size(), 16u);
    for (const jline& l : lines) {
        EXPECT_EQ(l.mode, "1 x10");
        EXPECT_EQ(l.ticks, 18);
        EXPECT_EQ(l.points, 702);
    }
    EXPECT_FALSE(exists(dir + "/QUORVEL.HSC"));
    // The result screen in place of the score entry: text on black only.
    const picture over = readpng(dir + "/over.png");
    ASSERT_EQ(over.width, 320);
    EXPECT_EQ(std::count(over.pixels.begin(), over.pixels.end(), 1), 0);
    EXPECT_GT(inked(over).bottom, 40);
}
