// quorvel-replay --said: what a player who does not see the screen hears,
// text by text, at each key wait.
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {
// Splits at line feeds and keeps all other bytes as they are, so UTF-8 texts come through
// unchanged. A last line without its line feed is reported as a failure and not returned.
std::vector<std::string> saidlines(const std::string& path)
{
    const std::vector<uint8_t> bytes = readfile(path);
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += char(b);
        }
    }
    EXPECT_TRUE(line.empty()) << "every text ends its line";
    return lines;
}

// The 11 texts of the first screen. Every expected list begins with them, and menu.size() is the
// index of the first text after the choice.
const std::vector<std::string> menu = {
    "ZINDRAKO",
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
};

// The texts of a replay up to the first `n` (the rest, of the screen the
// script ends at, are left out).
std::vector<std::string> said(const std::string& script, const std::vector<std::string>& args, size_t n)
{
    const std::string dir = gamedir();
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--said", dir + "/said.txt"});
    const runresult r = replay(dir, script, all);
    EXPECT_EQ(r.status, 3) << r.err;
    std::vector<std::string> lines = saidlines(dir + "/said.txt");
    // There must be more than n, not just n, since the cut is meant to leave something out. The
    // check does not stop the test, so the size is tested again below: resize on a shorter list
    // would fill it up with empty texts.
    EXPECT_GT(lines.size(), n);
    if (lines.size() > n)
        lines.resize(n);
    return lines;
}

// The first list is taken by value, so the shared menu is not changed by the appending.
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

// Typing is heard as the whole field after each key: 19 gives "1", then "19". In the third problem
// Backspace empties the field, which says nothing, but the next 1 is new again, hence "1" twice
// before "15". The score line is repeated with each problem and shows the verdict before it: first
// 1030 points, then one wrong answer.
TEST(said, anEasyGameIsHeardProblemByProblemWithWhatIsTypedAndEachVerdict)
{
    // Seed 1: 11 + 8, 10 - 5, 5 * 3. The first answered at once (1030
    // points), the second wrong, the third typed with a slip mended.
    const std::vector<std::string> want = plus(menu, {
                                                         "Problem 1, easy level:",
                                                         "11 + 8",
                                                         "Score: 0      Wrong answers: 0   Difficulty: 0",
                                                         "=",
                                                         "1",
                                                         "19",
                                                         "right",
                                                         "Problem 2, easy level:",
                                                         "10 - 5",
                                                         "Score: 1030      Wrong answers: 0   Difficulty: 0",
                                                         "=",
                                                         "9",
                                                         "wrong, the answer is 5",
                                                         "Problem 3, easy level:",
                                                         "5 * 3",
                                                         "Score: 1030      Wrong answers: 1   Difficulty: 0",
                                                         "=",
                                                         "1",
                                                         "1",
                                                         "15",
                                                         "right",
                                                         "Problem 4, easy level:",
                                                     });
    EXPECT_EQ(said("\"1\" \"19\" Enter \"9\" Enter \"1\" Backspace \"15\" Enter", {}, want.size()), want);
}

// Enter on an empty field counts as a wrong answer, so a verdict can follow "=" or "x =" directly
// with no typed text between. The answer in it uses the problem's own notation: 69 for hexadecimal
// 59 + 10, and both roots for a quadratic.
TEST(said, answersAreSaidAsTheProblemWritesThem)
{
    // The hexadecimal game (seed 1): 59 + 10 = 69, 4F - 4E = 1, A * 6 = 3C.
    EXPECT_EQ(
        said("\"6\" Enter \"1\" Enter \"3\" Enter", {}, menu.size() + 16),
        plus(menu, {"Problem 1, hexadecimal, 16 problems:", "59 + 10", "Score: 0      Wrong answers: 0   Difficulty: 4",
                    "=", "wrong, the answer is 69", "Problem 2, hexadecimal, 16 problems:", "4F - 4E",
                    "Score: 0      Wrong answers: 1   Difficulty: 4", "=", "1", "right",
                    "Problem 3, hexadecimal, 16 problems:", "A * 6",
                    "Score: 1030      Wrong answers: 1   Difficulty: 4", "=", "3"}));
    // The equations (seed 2): a quadratic's two roots, x squared in UTF-8.
    const std::vector<std::string> eq = said("\"5\" Enter Enter", {"--seed", "2"}, menu.size() + 10);
    // Must stop the test, because the lines below index up to the last element and said() only
    // reports a list that is too short.
    ASSERT_EQ(eq.size(), menu.size() + 10);
    // The first equation takes indexes 0 to 4 after the menu and is not checked; the second begins
    // at 5.
    EXPECT_EQ(eq[menu.size() + 5], "Problem 2, equations, unlimited:");
    EXPECT_EQ(eq[menu.size() + 6], "x\xC2\xB2 - 2.5x + 1.5 = 0");
    EXPECT_EQ(eq[menu.size() + 8], "x =");
    // The roots add up to 2.5 and multiply to 1.5, as the equation's coefficients ask.
    EXPECT_EQ(eq[menu.size() + 9], "wrong, the answer is 1 or 1.5");
}

// Calls replay directly because said() expects status 3, the end of a script that was played; here
// the status is 1 and the message has to name the file.
TEST(said, aFileThatCannotBeWrittenEndsTheReplayBeforeItPlays)
{
    const std::string dir = gamedir();
    const runresult r = replay(dir, "Esc", {"--said", dir + "/no/such/folder/said.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("said.txt"), std::string::npos) << r.err;
}
