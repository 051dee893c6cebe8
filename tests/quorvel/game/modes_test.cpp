// The game modes: the move from problem to problem, each mode's course of
// kinds and difficulties, how games end, and whole games played through the
// program with the answers the game expects.
#include "tests/quorvel/game/play.h"

#include <algorithm>
#include <functional>

// ---- the move to the next problem ------------------------------------------

TEST(progression, kindsRotateAndDifficultyRisesByThePacing)
{
    struct {
        int16_t kind, diff;
        uint8_t diff2;
        int16_t kind2, diff_after;
        uint8_t diff2_after;
    } cases[] = {
        {0, 3, 0, 1, 3, 0},   {2, 3, 1, 3, 3, 1},                              // inside a rotation nothing else moves
        {3, 3, 0, 0, 4, 0},                                                    // end of a rotation
        {3, 3, 1, 0, 3, 2},   {3, 3, 2, 0, 4, 1},                              // the slow pacing: every other rotation
        {3, 14, 0, 0, 14, 0}, {3, 14, 2, 0, 14, 1},                            // held at 14
        {3, 13, 0, 0, 14, 0}, {4, 7, 0, 5, 7, 0},         {5, 7, 0, 4, 8, 0},  // equations: up after each quadratic
        {5, 14, 0, 4, 15, 0}, {5, 32766, 0, 4, 32767, 0}, {5, 32767, 0, 4, 32767, 0},  // held at the top of 16 bits
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " diff " << c.diff << " diff2 " << int(c.diff2));
        regneart = c.kind;
        diff = c.diff;
        diff2 = c.diff2;
        prob = 9;
        nextproblem();
        EXPECT_EQ(regneart, c.kind2);
        EXPECT_EQ(diff, c.diff_after);
        EXPECT_EQ(diff2, c.diff2_after);
        EXPECT_EQ(prob, 10);
    }
}

using course = gameplay;

TEST_F(course, eachModeFollowsItsCourse)
{
    using rule = std::function<int(int)>;  // problem number n to kind or diff
    rule rotation = [](int n) { return (n - 1) % 4; };
    rule equations = [](int n) { return n % 2 ? 4 : 5; };
    struct {
        int mode;
        const char* desc;
        int problems;
        rule kind, level;
    } cases[] = {
        {0, "easy level", 16, rotation, [](int n) { return (n - 1) / 4; }},
        {1, "a bit hard level", 16, rotation, [](int n) { return 5 + (n - 1) / 4; }},
        {2, "very hard level", 16, rotation, [](int n) { return 10 + (n - 1) / 4; }},
        {3, "normal, unlimited", 400, rotation, [](int n) { return std::min(14, (n - 1) / 8); }},
        {4, "equations, unlimited", 40000, equations, [](int n) { return (n - 1) / 2; }},
        {5, "hexadecimal, 16 problems", 16, rotation, [](int n) { return 4 + (n - 1) / 4; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.desc);
        prob = 77;
        miss = 5;
        heks = 1 - gamemodes[c.mode].heks;
        score = 4321;
        clr(9);
        beginmode(gamemodes[c.mode]);
        EXPECT_EQ(pf_screen()[12345], 0) << "the screen is cleared";
        EXPECT_EQ(desc, c.desc);
        EXPECT_EQ(miss, 0);
        EXPECT_EQ(heks, c.mode == 5 ? 1 : 0);
        EXPECT_EQ(score, 4321) << "the menu clears the score, not the mode";
        for (int n = 1; n <= c.problems; n++) {
            ASSERT_EQ(prob, std::min(n, 32767));
            ASSERT_EQ(regneart, c.kind(n)) << "problem " << n;
            ASSERT_EQ(diff, c.level(n)) << "problem " << n;
            nextproblem();
        }
    }
    // The unlimited mode's pacing reaches 14 exactly at problem 113.
    beginmode(gamemodes[3]);
    while (diff < 14)
        nextproblem();
    EXPECT_EQ(prob, 113);
    // The equations mode goes on rising to 32767 and stays there; the
    // problem number, like diff, stays at the top of its 16 bits.
    beginmode(gamemodes[4]);
    diff = 32766;
    prob = 32760;
    regneart = 4;
    for (int n = 0; n < 10; n++)
        nextproblem();
    EXPECT_EQ(diff, 32767);
    EXPECT_EQ(prob, 32767);
}

TEST_F(course, aWrongAnswerMovesOnLikeARightOne)
{
    for (bool right : {true, false}) {
        beginmode(gamemodes[3]);
        regneart = 3;
        diff = 6;
        diff2 = 2;
        prob = 12;
        pf_randomize(8);
        makeproblem();
        keys(typed(right ? expected() : ltos(p3 + 1)) + "Enter");
        showproblem();
        takeanswer();
        EXPECT_EQ(miss, right ? 0 : 1);
        EXPECT_EQ(regneart, 0);
        EXPECT_EQ(diff, 7);
        EXPECT_EQ(diff2, 1);
        EXPECT_EQ(prob, 13);
    }
}

// ---- whole games in-process ---------------------------------------------------

using games = gameplay;

TEST_F(games, sixteenProblemModesPresentSixteenProblemsWhateverTheAnswers)
{
    struct {
        void (*start)();
        int16_t firstdiff;
    } cases[] = {{startgame1, 0}, {startgame2, 5}, {startgame3, 10}, {starthex, 4}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.firstdiff);
        score = 0;
        // Sixteen empty answers; a score of 0 does not qualify, so the score
        // entry shows its message and takes one key. Esc is a key an answer
        // field refuses: had a seventeenth problem come, it would have taken
        // one of the spare Enters.
        std::string script;
        for (int i = 0; i < 16; i++)
            script += "Enter ";
        keys(script + "Esc Enter Enter Enter");
        c.start();
        EXPECT_EQ(pf_test_scriptleft(), 3);
        EXPECT_EQ(miss, 16);
        EXPECT_EQ(prob, 17);
        EXPECT_EQ(regneart, 0);
        EXPECT_EQ(diff, c.firstdiff + 4);
        EXPECT_EQ(score, 0);
    }
}

TEST_F(games, unlimitedModesEndRightAfterTheThirdWrongAnswer)
{
    struct {
        int mode;
        void (*start)();
    } cases[] = {{3, startunlimited}, {4, startequ}};
    for (auto& c : cases) {
        SCOPED_TRACE(gamemodes[c.mode].desc);
        const uint32_t seed = 40 + uint32_t(c.mode);
        pf_randomize(seed);
        std::vector<std::string> right = rightanswers(gamemodes[c.mode], 30);
        // Right answers but for problems 5, 11 and 26.
        std::string script;
        for (int n = 1; n <= 26; n++)
            script += (n == 5 || n == 11 || n == 26) ? "Enter " : typed(right[size_t(n - 1)]) + "wait:18 Enter ";
        // A qualifying score: a name, then the viewer, left with Esc. Had
        // the game gone on, the name would have been refused as an answer
        // and the Esc keys too, until the script ran out.
        keys(script + "\"Ann\" Enter Esc Enter Enter");
        score = 0;
        pf_randomize(seed);
        c.start();
        EXPECT_EQ(pf_test_scriptleft(), 2);
        EXPECT_EQ(miss, 3);
        EXPECT_EQ(prob, 27);
        EXPECT_EQ(score, 23 * 702);
        EXPECT_EQ(getscorehi(gamemodes[c.mode].table, 0), 23 * 702);
        EXPECT_EQ(getcharhi(gamemodes[c.mode].table, 0, 0), 'A');
    }
}

// ---- whole games through the program ---------------------------------------------

namespace {
// The right answers of a run of games played one after the other in one run
// of the program with this seed: the generator goes on from game to game.
std::vector<std::vector<std::string>> runanswers(uint32_t seed, std::vector<std::pair<int, int>> games)
{
    pf_randomize(seed);
    std::vector<std::vector<std::string>> out;
    for (auto [mode, count] : games)
        out.push_back(rightanswers(gamemodes[mode], count));
    return out;
}

std::string answered(const std::vector<std::string>& a, const char* wait)
{
    std::string s;
    for (const std::string& x : a)
        s += typed(x) + wait + " Enter ";
    return s;
}
}  // namespace

TEST(menugames, aJournalModeNamesItsMenuGameOnly)
{
    const struct {
        const char* mode;
        int index;  // in gamemodes, -1 for no menu game
    } cases[] = {{"1", 0},   {"4", 3},   {"6", 5},      {"0", -1},      {"7", -1},         {"", -1},
                 {"11", -1}, {"1 ", -1}, {"drill", -1}, {"lesson", -1}, {"easy level", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(menugame(c.mode), c.index < 0 ? nullptr : &gamemodes[c.index]) << '"' << c.mode << '"';
}

TEST(menugames, eachMenuKeyPlaysItsMode)
{
    // Empty answers only: the game is still on before the last of them and
    // over after it, when the score entry's message has cleared the screen.
    struct {
        const char* key;
        int problems;
    } cases[] = {{"1", 16}, {"2", 16}, {"3", 16}, {"4", 3}, {"5", 3}, {"6", 16}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::string dir = gamedir(), script = std::string("\"") + c.key + "\" ";
        for (int i = 1; i < c.problems; i++)
            script += "Enter ";
        script += "shot:last Enter shot:over \"x\" Esc";
        runresult r = replay(dir, script, {"--shots", dir});
        ASSERT_EQ(r.status, 0) << r.err;
        picture last = readpng(dir + "/last.png"), over = readpng(dir + "/over.png");
        ASSERT_EQ(last.width, 320);
        ASSERT_EQ(over.width, 320);
        EXPECT_EQ(at(last, 319, 45), 1);
        EXPECT_EQ(at(over, 319, 45), 0);
    }
}

TEST_F(games, scoreStartsAtZeroAndDecimalAfterHexadecimal)
{
    // A hexadecimal game, then an easy game, all answered right: the easy
    // game's answers are decimal (most sums of two operands are above 9, so
    // a hexadecimal reading would miss them) and its score is its own.
    const uint32_t seed = 2024;
    auto a = runanswers(seed, {{5, 16}, {0, 16}});
    std::string dir = gamedir();
    std::string script = "\"6\" " + answered(a[0], "wait:18") + "\"Hex\" Enter Esc " + "\"1\" " +
                         answered(a[1], "wait:0") + "\"Dec\" Enter Esc Esc";
    runresult r = replay(dir, script, {"--seed", std::to_string(seed)});
    ASSERT_EQ(r.status, 0) << r.err;
    hientry h = hifile(dir, 5, 0), e = hifile(dir, 0, 0);
    EXPECT_EQ(h.name, "Hex");
    EXPECT_EQ(h.score, 16 * 702);
    EXPECT_EQ(e.name, "Dec");
    EXPECT_EQ(e.score, 16 * 1030);
    EXPECT_GT(std::count_if(a[1].begin(), a[1].end(), [](const std::string& x) { return x.size() > 1; }), 0);
}

TEST_F(games, screensOfEachKind)
{
    std::string dir = gamedir();
    const std::string seed = "31";
    // The four arithmetic kinds of the easy game: problem 1 right after 9
    // ticks, problem 2 wrong, problem 3 right after 40, problem 4 right at
    // once; then the game played out with empty answers.
    auto a = runanswers(31, {{0, 16}, {4, 8}});
    std::string script = "\"1\" shot:game_addition " + typed(a[0][0]) + "wait:9 Enter shot:game_subtraction " +
                         "Enter shot:game_multiplication " + typed(a[0][2]) + "wait:40 Enter shot:game_division " +
                         typed(a[0][3]) + "Enter ";
    for (int i = 4; i < 16; i++)
        script += "Enter ";
    script += "Enter Esc ";
    // The equations game up to difficulty 3, problems 7 and 8 shown.
    script += "\"5\" " + answered(std::vector<std::string>(a[1].begin(), a[1].begin() + 6), "wait:3") +
              "shot:game_linear " + typed(a[1][6]) + "Enter shot:game_quadratic " + typed(a[1][7]) +
              "Enter Enter Enter Enter Enter Esc ";
    // The hexadecimal game, shown with an answer being typed in small letters.
    script += "\"6\" \"1a\" shot:game_hex Backspace Backspace ";
    for (int i = 0; i < 16; i++)
        script += "Enter ";
    script += "Esc Esc";
    // The screens byte for byte as ever; in the contrast palette the same
    // pixels, shown in other colours.
    const std::string contrast = gamedir();
    runresult r = replay(dir, script, {"--seed", seed, "--shots", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    r = replay(contrast, script, {"--seed", seed, "--shots", contrast, "--palette", "contrast"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"game_addition", "game_subtraction", "game_multiplication", "game_division", "game_linear",
                             "game_quadratic", "game_hex"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(golden(name, readpng(dir + "/" + name + ".png")), "");
        EXPECT_EQ(readfile(dir + "/" + name + ".png"), readfile(QUORVEL_GOLDEN_DIR "/" + std::string(name) + ".png"));
        const picture shown = readpng(contrast + "/" + name + ".png");
        EXPECT_EQ(golden(name, shown), "");
        EXPECT_NE(shown.palette, readpng(dir + "/" + name + ".png").palette);
    }
}
