// The daily challenge: the same problems for every player on one date and
// class word, others on another; played by replay on the game's screens,
// written to the journal as mode "challenge", the score file left alone.
#include "quorvel/drill/drill.h"
#include "tests/quorvel/game/play.h"

namespace {
// Flattens each problem into a plain row so that whole lists compare with ==. The order matters:
// the first test reads column 0 as the kind and column 2 as the difficulty.
std::vector<std::vector<int32_t>> numbers(const std::vector<given>& problems)
{
    std::vector<std::vector<int32_t>> out;
    for (const given& g : problems)
        out.push_back({g.kind, g.heks, g.diff, g.p1, g.p2, g.p3});
    return out;
}

std::vector<given> of(int16_t year, uint8_t month, uint8_t day, const std::string& word)
{
    return challengeproblems(challengeseed(year, month, day, word));
}
}  // namespace

TEST(challenge, theDateAndTheClassWordGiveTheProblems)
{
    const auto today = numbers(of(2026, 3, 5, ""));
    ASSERT_EQ(today.size(), size_t(challengecount));
    EXPECT_EQ(numbers(of(2026, 3, 5, "")), today) << "the same day gives the same problems";
    // Each variant changes one input against 2026-03-05 with an empty word: the day, the year, or
    // the class word. The year case would catch a seed made from month and day alone.
    for (auto other : {of(2026, 3, 6, ""), of(2027, 3, 5, ""), of(2026, 3, 5, "5b"), of(2026, 3, 5, "5c")})
        EXPECT_NE(numbers(other), today);
    EXPECT_NE(numbers(of(2026, 3, 5, "5b")), numbers(of(2026, 3, 5, "5c")));
    // The easy level's run: the four kinds in turn, the difficulty one
    // higher after every four.
    for (size_t n = 0; n < today.size(); n++) {
        // Problem n = 5, for example, must have kind 5 % 4 = 1 and difficulty 5 / 4 = 1.
        EXPECT_EQ(today[n][0], int32_t(n % 4)) << n;
        EXPECT_EQ(today[n][2], int32_t(n / 4)) << n;
    }
}

TEST(challenge, twoPlayersOnOneDayAnswerTheSameProblemsAndTheScoresStayAlone)
{
    const std::string dir = gamedir();
    const std::vector<uint8_t> hsc(60200, 0);
    writefile(dir + "/QUORVEL.HSC", hsc);
    // The date and word must match the --date and --class given to the replay below, or the
    // scripted answers would belong to other problems.
    const std::vector<given> problems = of(2001, 3, 5, "5b");
    std::string script;
    for (const given& g : problems)
        script += typed(ltos(g.p3)) + "wait:7 Enter ";
    // Both players run in the same directory, so their answers go into one journal, ann's first.
    for (const char* who : {"ann", "bob"}) {
        SCOPED_TRACE(who);
        const std::string shots = std::string(" shot:") + who + "over Enter";
        // The seeds differ on purpose, 1 for ann and 2 for bob: equal questions then show that the
        // seed has no say in the challenge's problems.
        runresult r = replay(dir, "shot:" + std::string(who) + "first " + script + shots,
                             {"--challenge", "--class", "5b", "--date", "2001-03-05", "--seed",
                              who[0] == 'a' ? "1" : "2", "--player", who, "--shots", dir});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(golden("challenge_problem", readpng(dir + "/annfirst.png")), "");
    EXPECT_EQ(golden("challenge_over", readpng(dir + "/annover.png")), "");
    EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), hsc) << "a challenge leaves the score file as it was";

    jbook b;
    ASSERT_EQ(jload((dir + "/QUORVEL.CSV").c_str(), b), 0);
    ASSERT_EQ(b.lines.size(), 2 * problems.size());
    for (size_t k = 0; k < problems.size(); k++) {
        const jline &ann = b.lines[k], &bob = b.lines[k + problems.size()];
        EXPECT_EQ(ann.player, "ann");
        EXPECT_EQ(bob.player, "bob");
        EXPECT_EQ(ann.mode, "challenge:5b") << "the challenge of the class word 5b";
        EXPECT_EQ(ann.question, bob.question) << k;
        EXPECT_EQ(ann.answer, ltos(problems[k].p3)) << k;
        EXPECT_EQ(ann.right, 1) << k;
        // The 7 comes from the script's wait:7 before each Enter.
        EXPECT_EQ(ann.ticks, 7) << k;
        EXPECT_EQ(ann.problem, int32_t(k + 1));
    }
}

TEST(challenge, aProblemMissedInTheChallengeIsDrilled)
{
    const std::string dir = gamedir();
    const std::vector<given> problems = of(2001, 3, 5, "");
    // One more than the right answer is sure to be wrong. The others are answered right after 3
    // ticks, too quick to count as slow, so only this problem is left to drill.
    std::string script = typed(ltos(problems[0].p3 + 1)) + "wait:3 Enter ";  // the first one wrong
    for (size_t k = 1; k < problems.size(); k++)
        script += typed(ltos(problems[k].p3)) + "wait:3 Enter ";
    runresult r = replay(dir, script + "Enter", {"--challenge", "--date", "2001-03-05"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = replay(dir, typed(ltos(problems[0].p3)) + "Enter Esc Enter", {"--drill", "--date", "2001-03-05"});
    ASSERT_EQ(r.status, 0) << r.err;
    jbook b;
    ASSERT_EQ(jload((dir + "/QUORVEL.CSV").c_str(), b), 0);
    // The extra line is the one drill answer, appended after the challenge's own lines; the front
    // line is the missed problem.
    ASSERT_EQ(b.lines.size(), problems.size() + 1);
    EXPECT_EQ(b.lines.back().mode, "drill");
    EXPECT_EQ(b.lines.back().question, b.lines.front().question);
    EXPECT_EQ(b.lines.back().right, 1);
}
