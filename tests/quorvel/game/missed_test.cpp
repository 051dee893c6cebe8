// The right answer after a miss: shown under the status line, and so told
// to the text channel, in the drill, lessons, the challenge and games at
// another pace, until the next answer; never in the six games at their own
// pace.
#include "tests/quorvel/game/play.h"

#include <fstream>

TEST(missed, theProblemAndItsAnswerAsThePlayerTypesIt)
{
    const struct {
        given g;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 11, 8, 19}, "Problem 3: 11 + 8 = 19"},
        {{1, 0, 5, 10, 25, -15}, "Problem 3: 10 - 25 = -15"},
        {{3, 0, 0, 12, 4, 3}, "Problem 3: 12 / 4 = 3"},
        {{2, 1, 4, 0x1A, 0x2B, 0x1A * 0x2B}, "Problem 3: 1A * 2B = 45E"},
        {{4, 0, 3, 3, 5, 2, 1, 9}, "Problem 3: x = 2"},
        {{5, 0, 3, 0, 0, 0, 0, 0, 2.5, 3}, "Problem 3: x = 2.5 or 3"},
        {{5, 0, 3, 0, 0, 0, 0, 0, 4, 4}, "Problem 3: x = 4"},
    };
    for (const auto& c : cases) {
        putproblem(c.g);
        prob = 3;
        EXPECT_EQ(missedtext(), c.text);
    }
}

namespace {
// Whether rows `top` to top + 9 of a screenshot hold anything but black.
bool inkedrows(const picture& p, int top)
{
    for (int y = top; y < top + 10; y++)
        for (int x = 0; x < 320; x++)
            if (p.pixels[size_t(y * 320 + x)] != 0)
                return true;
    return false;
}
}  // namespace

TEST(missed, showsAfterAMissUntilTheNextAnswerBesideTheSixGamesOnly)
{
    // Seed 1 asks 11 + 8, then 10 - 5; the lesson 11 + 8 twice.
    const std::string lessondir = gamedir();
    writefile(lessondir + "/sums.txt", std::string("+ 11-11 8-8\ncount 2\n"));
    const struct {
        std::vector<std::string> args;
        const char* start;   // what brings the first problem
        const char* second;  // the right answer to the second
        bool shown;
    } cases[] = {
        {{}, "\"1\" ", "5", false},
        {{"--untimed"}, "\"1\" ", "5", true},
        {{"--time", "x4"}, "\"4\" ", "5", true},
        {{"--lesson", lessondir + "/sums.txt"}, "", "19", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "the easy game" : c.args[0]);
        const std::string dir = gamedir();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--shots", dir, "--said", dir + "/said.txt"});
        const runresult r = replay(
            dir, std::string(c.start) + "\"9\" Enter shot:after \"" + c.second + "\" Enter shot:next Close", args);
        ASSERT_EQ(r.status, 0) << r.err;
        const picture after = readpng(dir + "/after.png"), next = readpng(dir + "/next.png");
        ASSERT_EQ(after.width, 320);
        ASSERT_EQ(next.width, 320);
        EXPECT_EQ(inkedrows(after, missedrow), c.shown);
        EXPECT_FALSE(inkedrows(next, missedrow)) << "a right answer clears it";
        EXPECT_EQ(at(after, 319, 45), 1) << "shown on the next problem's screen";
        const std::vector<uint8_t> said = readfile(dir + "/said.txt");
        const std::string heard(said.begin(), said.end());
        EXPECT_EQ(heard.find("\nProblem 1: 11 + 8 = 19\n") != std::string::npos, c.shown) << heard;
    }
}
