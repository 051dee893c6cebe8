// The drill played through the program by replay, over a journal left by
// games with known wrong and slow answers: the problems it asks and their
// order, the pool emptying across sessions, its screens, Esc, lessons, and
// the score file that no drill touches.
#include "quorvel/drill/drill.h"
#include "tests/quorvel/game/play.h"
#include "tests/support/journalgames.h"

#include <set>

namespace {
const uint32_t seed = 33;
const char* const date = "2001-03-05";

// The right answer as typed: the first root of a quadratic, else as written.
std::string rightly(const jline& l) { return l.answer.substr(0, l.answer.find(';')); }

// The journal's lines from `from` on.
std::vector<jline> since(const std::string& dir, size_t from)
{
    const jbook b = journalin(dir);
    return from < b.lines.size() ? std::vector<jline>(b.lines.begin() + long(from), b.lines.end())
                                 : std::vector<jline>();
}

runresult drillrun(const std::string& dir, const std::string& script, std::vector<std::string> more = {})
{
    std::vector<std::string> args = {"--drill", "--seed", std::to_string(seed), "--date", date, "--shots", dir};
    args.insert(args.end(), more.begin(), more.end());
    return replay(dir, script, args);
}

// A session that answers each of `problems` right at once, then leaves
// the summary.
std::string allright(const std::vector<jline>& problems)
{
    std::string s;
    for (const jline& l : problems)
        s += typed(rightly(l)) + "Enter ";
    return s + "Enter";
}

// Each drill line asks the problem it should, in order, under mode drill.
void expectasked(const std::vector<jline>& rows, const std::vector<jline>& want)
{
    ASSERT_EQ(rows.size(), want.size());
    for (size_t k = 0; k < rows.size(); k++) {
        SCOPED_TRACE(testing::Message() << "drill problem " << k + 1);
        EXPECT_EQ(rows[k].mode, "drill");
        EXPECT_EQ(rows[k].problem, int32_t(k + 1));
        EXPECT_EQ(problemname(rows[k]), problemname(want[k]));
        EXPECT_EQ(rows[k].difficulty, want[k].difficulty);
        EXPECT_EQ(rows[k].game, rows[0].game);
    }
}

class drillgames : public testing::Test {
  protected:
    std::string dir;
    plannedgames games;
    std::vector<jline> pool;  // the wrong and slow answers of the games, in order
    std::vector<uint8_t> hsc;

    // An easy, a hexadecimal and an equations game, answered as the journal
    // tests answer them: right after 9 ticks, wrong, right after 400, right
    // in another spelling, empty, right after 18, in turn. So the pool holds
    // problems 2 (wrong), 3 (slow) and 5 (empty) of every six: of the easy
    // and the hexadecimal game 2, 3, 5, 8, 9, 11, 14 and 15, of the
    // equations game, over at its third wrong answer, 2, 3, 5 and 8.
    void SetUp() override
    {
        dir = gamedir();
        games = plangames(seed, date, {1, 6, 5});
        runresult r = replay(dir, games.script, {"--seed", std::to_string(seed), "--date", date});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::set<int32_t> missed = {2, 3, 5, 8, 9, 11, 14, 15};
        std::set<std::string> names;
        for (const jline& l : games.lines) {
            ASSERT_TRUE(names.insert(problemname(l)).second) << "the games ask " << problemname(l) << " twice";
            if (missed.count(l.problem))
                pool.push_back(l);
        }
        ASSERT_EQ(games.lines.size(), 16u + 16u + 8u);
        ASSERT_EQ(journalin(dir).lines.size(), games.lines.size());
        ASSERT_EQ(pool.size(), 8u + 8u + 4u);
        hsc = readfile(dir + "/QUORVEL.HSC");
        ASSERT_EQ(hsc.size(), 60200u);
    }
};
}  // namespace

TEST_F(drillgames, asksThePoolOldestFirstAndEmptiesItAcrossSessions)
{
    std::vector<jline> p = pool;
    // Session 1: right at once, wrong, right at 54 ticks, right at 55,
    // empty; Esc at the sixth.
    std::string s = "shot:drillproblem " + typed(rightly(p[0])) + "Enter ";
    s += "\"999999\" wait:3 Enter ";
    s += typed(rightly(p[2])) + "wait:54 Enter ";
    s += typed(rightly(p[3])) + "wait:55 Enter ";
    s += "wait:2 Enter ";
    s += "Esc shot:drillsummary Enter";
    size_t before = journalin(dir).lines.size();
    runresult r = drillrun(dir, s);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(golden("drill_problem", readpng(dir + "/drillproblem.png")), "");
    EXPECT_EQ(golden("drill_summary", readpng(dir + "/drillsummary.png")),
              "");  // 3 of 5, 1503 points, 18 left, the fifth's answer
    std::vector<jline> rows = since(dir, before);
    expectasked(rows, {p[0], p[1], p[2], p[3], p[4]});
    const struct {
        int32_t right, ticks, points, score;
    } scored[] = {{1, 0, 1030, 1030}, {0, 3, 0, 1030}, {1, 54, 241, 1271}, {1, 55, 232, 1503}, {0, 2, 0, 1503}};
    ASSERT_EQ(rows.size(), std::size(scored));
    for (size_t k = 0; k < rows.size(); k++) {
        EXPECT_EQ(rows[k].right, scored[k].right) << k;
        EXPECT_EQ(rows[k].ticks, scored[k].ticks) << k;
        EXPECT_EQ(rows[k].points, scored[k].points) << k;
        EXPECT_EQ(rows[k].score, scored[k].score) << k;
    }

    // Session 2: the 15 not asked yet, then the ones still missed or slow,
    // oldest attempt first; 16 at most.
    std::vector<jline> want(p.begin() + 5, p.end());
    want.push_back(p[1]);
    before = journalin(dir).lines.size();
    r = drillrun(dir, allright(want));
    ASSERT_EQ(r.status, 0) << r.err;
    expectasked(since(dir, before), want);

    // Session 3: the last two.
    want = {p[3], p[4]};
    before = journalin(dir).lines.size();
    r = drillrun(dir, allright(want));
    ASSERT_EQ(r.status, 0) << r.err;
    expectasked(since(dir, before), want);

    // Session 4: nothing left; the key ends it.
    before = journalin(dir).lines.size();
    r = drillrun(dir, "shot:drillnothing Enter");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(golden("drill_nothing", readpng(dir + "/drillnothing.png")), "");
    EXPECT_EQ(journalin(dir).lines.size(), before);

    EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), hsc) << "a drill leaves the score file as it was";
}

TEST_F(drillgames, escEndsOnlyAtAnEmptyField)
{
    // Esc with a text typed does nothing; emptied with Backspace, it ends
    // the session before anything is answered.
    runresult r = drillrun(dir, "\"12\" shot:typed Esc shot:typedesc Backspace Backspace Esc shot:left Enter");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readpng(dir + "/typed.png").pixels, readpng(dir + "/typedesc.png").pixels);
    picture left = readpng(dir + "/left.png");
    EXPECT_NE(left.pixels, readpng(dir + "/typed.png").pixels);
    EXPECT_EQ(at(left, 315, 45), 0) << "the problem screen's band is gone";
    EXPECT_EQ(journalin(dir).lines.size(), games.lines.size()) << "nothing answered, nothing written";
    // The next session starts at the same problem.
    r = drillrun(dir, typed(rightly(pool[0])) + "Enter Esc Enter");
    ASSERT_EQ(r.status, 0) << r.err;
    expectasked(since(dir, games.lines.size()), {pool[0]});
}

TEST_F(drillgames, lessonsAreAskedAsDrawnAndStayOutOfThePool)
{
    const std::string text = "+ 10-99 10-99\n/ 2-9 2-9\ncount 6\norder fixed\n";
    writefile(dir + "/sums.txt", text);
    lesson l;
    int32_t line = 0;
    std::string why;
    ASSERT_TRUE(parselesson(text, l, line, why));
    pf_randomize(seed);
    const std::vector<given> drawn = lessonproblems(l);

    // Every answer wrong: a lesson's misses are no drill's.
    runresult r =
        drillrun(dir, "shot:lesson \"1\" Enter Enter \"1\" Enter Enter \"1\" Enter Enter shot:lessonover Enter",
                 {"--lesson", dir + "/sums.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<jline> rows = since(dir, games.lines.size());
    ASSERT_EQ(rows.size(), 6u);
    for (size_t k = 0; k < rows.size(); k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k].mode, "lesson sums.txt (6)");
        EXPECT_EQ(rows[k].right, 0);
        putproblem(drawn[k]);
        EXPECT_EQ(rows[k].question, questiontext()) << "the same seed draws the same lesson";
    }
    EXPECT_EQ(rows[0].kind, 0);
    EXPECT_EQ(rows[1].kind, 3);
    EXPECT_EQ(golden("lesson_summary", readpng(dir + "/lessonover.png")), "");

    // The drill still asks the games' pool, first of all its oldest.
    r = drillrun(dir, typed(rightly(pool[0])) + "Enter Esc Enter");
    ASSERT_EQ(r.status, 0) << r.err;
    expectasked(since(dir, games.lines.size() + 6), {pool[0]});
    EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), hsc) << "a lesson leaves the score file as it was";
}

TEST(drill, anEmptyOrMissingJournalHasNothingToPractise)
{
    std::string dir = gamedir();
    runresult r = replay(dir, "shot:nothing Enter", {"--drill", "--shots", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(golden("drill_nothing", readpng(dir + "/nothing.png")), "");
    EXPECT_FALSE(exists(dir + "/QUORVEL.HSC")) << "no score file is made";
    EXPECT_FALSE(exists(dir + "/QUORVEL.CSV"));
}

TEST(drill, aBadLessonStopsBeforeTheWindowWithItsLine)
{
    std::string dir = gamedir();
    writefile(dir + "/bad.txt", std::string("# tables\nx 6-9 1-10\nx 6-9 ten\n"));
    runresult r = replay(dir, "shot:none Enter", {"--drill", "--lesson", dir + "/bad.txt", "--shots", dir});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quorvel-replay: " + dir + "/bad.txt:3: 'ten' is not a number or a range such as 2-9\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(exists(dir + "/none.png")) << "nothing was drawn";

    r = replay(dir, "Enter", {"--lesson", dir + "/missing.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quorvel-replay: " + dir + "/missing.txt: cannot be read\n");

    // One byte over the limit, however sound its lines.
    std::string big = "# tables\n";
    while (big.size() <= size_t(1) << 20)
        big += "x 6-9 1-10\n";
    writefile(dir + "/big.txt", big);
    r = replay(dir, "Enter", {"--lesson", dir + "/big.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quorvel-replay: " + dir + "/big.txt: too large for a lesson file\n");
}

TEST(drillpool, onlyLinesThatGiveBackTheirProblemAreAsked)
{
    struct {
        const char* mode;
        int32_t kind;
        const char* question;
        const char* answer;
        int32_t right, ticks;
    } lines[] = {
        {"1", 0, "3 + 4", "7", 0, 10},                      // asked
        {"1", 3, "5 / 0", "0", 0, 10},                      // no such division
        {"1", 0, "3 + 5", "9", 0, 10},                      // the answer does not fit the question
        {"1", 0, "3 * 4", "12", 0, 10},                     // the operator is not the kind's
        {"5", 4, "2x + 1 = 2x + 3", "0", 0, 10},            // no solution
        {"5", 4, "3x + 1 = 1x + 7", "3", 1, 60},            // asked: slow
        {"5", 5, "x^2 - 3x + 2.25 = 0", "1.5;1.5", 0, 10},  // asked
        {"5", 5, "x^2 - 3x + 2.25 = 0", "1.5", 0, 10},      // one root only
        {"6", 0, "A + 5", "F", 0, 10},                      // asked, in hexadecimal
        {"1", 0, "A + 5", "F", 0, 10},                      // no decimal problem
        {"2", 1, "3 - 5", "-2", 0, 300},                    // asked
        {"1", 0, "2147483647 + 1", "-2147483648", 0, 10},   // beyond 32 bits
        {"drill", 0, "8 + 8", "16", 0, 10},                 // a drill asks only what games asked
        {"lesson", 0, "9 + 9", "18", 0, 10},                // lessons stay out
        {"1", 0, "9 + 9", "18", 1, 54},                     // right in time: not asked
        {"drill", 0, "3 + 4", "7", 1, 54},                  // practised: out of the pool
        {"3", 0, "3 + 4", "7", 0, 10},                      // missed again: back in, last
        {"6 untimed", 0, "B + 5", "10", 0, 0},              // asked: a game at another pace, in hexadecimal
        {"challenge x10", 0, "4 + 4", "8", 1, 55},          // asked: slow by its own clock
        {"drill x2", 0, "6 + 6", "12", 0, 10},              // a drill at any pace asks only what games asked
        {"1 x1", 0, "7 + 7", "14", 0, 10},                  // no mode any game writes
    };
    jbook b;
    for (auto& c : lines) {
        jline l;
        l.mode = c.mode;
        l.kind = c.kind;
        l.difficulty = 7;
        l.question = c.question;
        l.answer = c.answer;
        l.right = c.right;
        l.ticks = c.ticks;
        b.lines.push_back(l);
    }
    const std::vector<given> pool = drillpool(b);
    std::vector<std::string> got;
    for (const given& g : pool) {
        putproblem(g);
        got.push_back(questiontext() + (g.heks ? " hex" : ""));
        EXPECT_EQ(g.diff, 7);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"3x + 1 = 1x + 7", "x^2 - 3x + 2.25 = 0", "A + 5 hex", "3 - 5", "3 + 4",
                                             "B + 5 hex", "4 + 4"}));
}
