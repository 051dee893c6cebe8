// zindrako stats over journals written by whole games with known answers
// (the counts, best scores and shares right are those of the same games),
// and over small journals whose medians and trends are worked out by hand;
// the review of the last game, the CSV, the chart; damaged, cut, empty and
// missing files.
#include "tests/support/journalgames.h"
#include "tests/support/support.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sys/stat.h>

namespace {
// One game as the stats should know it. mode is the text of the journal's mode column, and score
// is the final score or, for a game left early, the score after its last answer. finished decides
// whether the score counts towards best, median and trend.
struct played {
    std::string mode;
    int32_t score;
    bool finished;
};

// The history of one player: twelve easy games over twelve days whose
// scores differ, two unlimited games, a hexadecimal one, and an easy game
// left after five problems (the window closed).
struct history {
    std::string dir = gamedir();
    std::vector<played> games;
    std::vector<jline> lines;
    // Plays the games for real and keeps in games and lines, in the order of play, what the stats
    // must find in the journal. ASSERT macros return from a void function and so cannot stand in a
    // constructor, hence EXPECT here and ASSERT in run.
    history()
    {
        for (int g = 0; g < 12; g++) {
            // Problems up to number (g * 5) % 7 are answered wrong, which is 5 for g = 1, 3 for g
            // = 2 and 1 for g = 3, so that the scores neither all agree nor simply rise.
            auto plan = [g](int n) {
                if (n <= (g * 5) % 7)
                    return answerplan{ans_wrong, 5};
                // The waits take turns with n + g: in game 0 problem 1 waits 9, problem 2 waits 18
                // and problem 3 waits 0, and the next game starts one step further on.
                const int32_t waits[3] = {0, 9, 18};
                return answerplan{ans_right, waits[(n + g) % 3]};
            };
            run(100 + uint32_t(g), day(g + 1), {1}, plan);
        }
        // Three games in one run, so the two unlimited ones have a hexadecimal one between them.
        run(200, day(13), {4, 6, 4});
        // The last game is cut short: its script ends after five answers.
        plannedgames p = plangames(300, day(14), {1});
        // Each pass moves at just behind the next "Enter " (6 characters), so after five passes it
        // is the length of the script to keep.
        size_t at = 0;
        for (int k = 0; k < 5; k++)
            at = p.script.find("Enter ", at) + 6;
        runresult r = replay(dir, p.script.substr(0, at), {"--seed", "300", "--date", day(14)});
        // A run whose script ends inside a game is expected to exit with 3, where one played to
        // its end gives 0.
        EXPECT_EQ(r.status, 3) << r.err;
        // The plan covers the whole game but only five answers were given, so only the first five
        // lines are expected, and lines[4] holds the score reached.
        lines.insert(lines.end(), p.lines.begin(), p.lines.begin() + 5);
        games.push_back({"1", p.lines[4].score, false});
    }
    // Pads days below 10 with a zero, so day(3) is 2001-03-03; d must be a day of March.
    static std::string day(int d) { return "2001-03-" + std::string(d < 10 ? "0" : "") + std::to_string(d); }
    // Plans and plays all the modes in one run of the game. finals[k] is the final score of
    // modes[k], so games gets one finished entry for each mode, in order.
    void run(uint32_t seed, const std::string& date, const std::vector<int>& modes,
             const std::function<answerplan(int)>& plan = standardplan)
    {
        plannedgames p = plangames(seed, date, modes, 0, plan);
        runresult r = replay(dir, p.script, {"--seed", std::to_string(seed), "--date", date});
        ASSERT_EQ(r.status, 0) << r.err;
        lines.insert(lines.end(), p.lines.begin(), p.lines.end());
        for (size_t k = 0; k < modes.size(); k++)
            games.push_back({std::to_string(modes[k]), p.finals[k], true});
    }
};

// The history is played once, at the first call, and then shared by the tests that ask for it.
// They must leave its journal and score file alone; a test that needs a changed journal writes a
// copy into a directory of its own.
const history& past()
{
    static const history h;
    return h;
}

runresult stats(const std::string& dir, const std::vector<std::string>& args = {})
{
    std::vector<std::string> a = {"--data", dir};
    a.insert(a.end(), args.begin(), args.end());
    return runbin(dir, "quorvel-stats", "", a);
}

// The cells of the output line that begins with `name` (after any
// blanks), split where two or more blanks stand.
std::vector<std::string> rowof(const std::string& out, const std::string& name)
{
    // Stays empty when no line begins with the name, which the tests use to check that a row is
    // left out.
    std::vector<std::string> cells;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        std::string line = out.substr(at, end - at);
        // A last line without a line end is still looked at, and then the loop stops.
        at = end == std::string::npos ? out.size() : end + 1;
        line.erase(0, line.find_first_not_of(' '));
        // The two blanks make the name match a whole cell: "lesson" does not match the row of
        // "lesson tables-6-9.txt (3)", where a single blank follows.
        if (line.rfind(name + "  ", 0) != 0)
            continue;
        // The -1 picks the text between the gaps instead of the gaps. Single blanks stay inside a
        // cell, as in "1 easy level".
        std::regex gap("  +");
        for (std::sregex_token_iterator it(line.begin(), line.end(), gap, -1), e; it != e; ++it)
            cells.push_back(*it);
        break;
    }
    return cells;
}
}  // namespace

TEST(stats, figuresOfEachModeAndKindAreThoseOfTheGamesPlayed)
{
    const history& h = past();
    runresult r = stats(h.dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no colour off a terminal";

    const std::map<std::string, std::string> names = {
        {"1", "1 easy level"}, {"4", "4 normal, unlimited"}, {"6", "6 hexadecimal, 16 problems"}};
    // The counts and the best score; the medians and the trend are worked
    // out by hand in modeFiguresOfAJournalWorkedByHand.
    for (auto& [mode, name] : names) {
        SCOPED_TRACE(name);
        int playedn = 0, finished = 0;
        int32_t best = INT32_MIN;
        for (const played& g : h.games)
            if (g.mode == mode) {
                playedn++;
                if (g.finished) {
                    finished++;
                    best = std::max(best, g.score);
                }
            }
        const std::vector<std::string> row = rowof(r.out, name);
        ASSERT_EQ(row.size(), 6u) << r.out;
        EXPECT_EQ(
            std::vector<std::string>(row.begin(), row.begin() + 4),
            (std::vector<std::string>{name, std::to_string(playedn), std::to_string(finished), std::to_string(best)}))
            << r.out;
    }
    EXPECT_TRUE(rowof(r.out, "2 a bit hard level").empty()) << "modes never played are left out";
    EXPECT_NE(rowof(r.out, "1 easy level")[5], "-") << "twelve finished games give a trend";

    const char* kinds[6] = {"addition", "subtraction", "multiplication", "division", "linear", "quadratic"};
    for (int k = 0; k < 6; k++) {
        SCOPED_TRACE(kinds[k]);
        int answers = 0, right = 0;
        for (const jline& l : h.lines)
            if (l.kind == k) {
                answers++;
                right += l.right;
            }
        if (answers == 0) {
            EXPECT_TRUE(rowof(r.out, kinds[k]).empty());
            continue;
        }
        const std::vector<std::string> row = rowof(r.out, kinds[k]);
        ASSERT_EQ(row.size(), 4u) << r.out;
        EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 3),
                  (std::vector<std::string>{kinds[k], std::to_string(answers),
                                            std::to_string(int(std::lround(100.0 * right / answers))) + "%"}))
            << r.out;
    }
}

// Games written line by line with scores chosen by hand, and their rows
// worked out by hand: played, finished, best, the median of the last ten
// finished and the trend (that median less the one of the ten finished
// before them, from eleven finished games on).
TEST(stats, modeFiguresOfAJournalWorkedByHand)
{
    const struct {
        const char* mode;
        int32_t answered, wrong, score;
    } games[] = {
        // Easy: twelve finished and, among them, one left after five problems
        // with a score above the best. Last ten: 150 200 250 400 500 | 600 700
        // 800 900 1000, median 550; the two before: 100 300, median 200.
        {"1", 16, 0, 100},
        {"1", 16, 0, 300},
        {"1", 16, 0, 150},
        {"1", 16, 0, 900},
        {"1", 5, 0, 5000},
        {"1", 16, 0, 200},
        {"1", 16, 0, 800},
        {"1", 16, 0, 250},
        {"1", 16, 0, 700},
        {"1", 16, 0, 400},
        {"1", 16, 0, 600},
        {"1", 16, 0, 500},
        {"1", 16, 1, 1000},
        // A bit hard: ten finished, 10 to 100, median 55, too few for a trend.
        {"2", 16, 0, 30},
        {"2", 16, 0, 10},
        {"2", 16, 0, 20},
        {"2", 16, 0, 100},
        {"2", 16, 0, 40},
        {"2", 16, 0, 90},
        {"2", 16, 0, 50},
        {"2", 16, 0, 80},
        {"2", 16, 0, 60},
        {"2", 16, 0, 70},
        // Unlimited, ended by the third wrong answer: 50 70 65, median 65 of
        // three, no trend.
        {"4", 7, 3, 50},
        {"4", 3, 3, 70},
        {"4", 9, 3, 65},
        // Hexadecimal, 22 finished: the trend looks back ten games only, past
        // the first two (10000 each). The ten before the last: 10 to 100,
        // median 55; the last ten: 1 to 10, median 5.5; the trend -49.5.
        {"6", 16, 0, 10000},
        {"6", 16, 0, 10000},
        {"6", 16, 0, 10},
        {"6", 16, 0, 40},
        {"6", 16, 0, 30},
        {"6", 16, 0, 20},
        {"6", 16, 0, 50},
        {"6", 16, 0, 100},
        {"6", 16, 0, 60},
        {"6", 16, 0, 90},
        {"6", 16, 0, 80},
        {"6", 16, 0, 70},
        {"6", 16, 0, 3},
        {"6", 16, 0, 1},
        {"6", 16, 0, 2},
        {"6", 16, 0, 10},
        {"6", 16, 0, 9},
        {"6", 16, 0, 4},
        {"6", 16, 0, 5},
        {"6", 16, 0, 8},
        {"6", 16, 0, 6},
        {"6", 16, 0, 7},
    };
    std::string text = journalhead;
    int g = 0;
    for (const auto& game : games) {
        jline l;
        l.game = "2001-03-05T1" + std::to_string(g / 10) + ":0" + std::to_string(g % 10) + ":00+01:00";
        l.time = l.game;
        l.mode = game.mode;
        for (int32_t n = 1; n <= game.answered; n++) {
            l.problem = n;
            l.right = n <= game.answered - game.wrong;  // the wrong answers come last
            l.score = n == game.answered ? game.score : 0;
            text += jrow(l);
        }
        g++;
    }
    const std::string dir = gamedir();
    writefile(dir + "/QUORVEL.CSV", text);
    runresult r = stats(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want[] = {
        {"1 easy level", "13", "12", "1000", "550", "+350"},
        {"2 a bit hard level", "10", "10", "100", "55", "-"},
        {"4 normal, unlimited", "3", "3", "70", "65", "-"},
        {"6 hexadecimal, 16 problems", "22", "22", "10000", "5.5", "-49.5"},
    };
    for (const auto& row : want)
        EXPECT_EQ(rowof(r.out, row[0]), row) << r.out;
}

// Answers of three kinds and their rows worked out by hand: the share right
// rounded, the median ticks of an odd and an even count, and in seconds
// (18.2 ticks a second) to a tenth, a whole number without its ".0".
TEST(stats, kindFiguresWorkedByHand)
{
    const struct {
        int32_t kind, ticks, right;
    } answers[] = {{0, 10, 1}, {2, 8, 1}, {0, 30, 0}, {5, 291, 0}, {0, 20, 1}, {2, 7, 1}};
    std::string text = journalhead;
    int32_t n = 0;
    for (const auto& a : answers) {
        jline l;
        l.time = l.game = "2001-03-05T10:00:0" + std::to_string(n++) + "+01:00";
        l.mode = "1";
        l.problem = 1;
        l.kind = a.kind;
        l.ticks = a.ticks;
        l.right = a.right;
        text += jrow(l);
    }
    const std::string dir = gamedir();
    writefile(dir + "/QUORVEL.CSV", text);
    runresult r = stats(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want[] = {
        {"addition", "3", "67%", "20 (1.1 s)"},
        {"multiplication", "2", "100%", "7.5 (0.4 s)"},
        {"quadratic", "1", "0%", "291 (16 s)"},
    };
    for (const auto& row : want)
        EXPECT_EQ(rowof(r.out, row[0]), row) << r.out;
    for (const char* none : {"subtraction", "division", "linear"})
        EXPECT_TRUE(rowof(r.out, none).empty()) << none;
}

TEST(stats, theLastGameIsReviewedProblemByProblem)
{
    // A fresh directory: an unlimited game of the standard plan, the last.
    std::string dir = gamedir();
    // The unlimited game is played second, so a review that took the first game of the run would
    // show the wrong mode.
    plannedgames p = plangames(5, "2001-03-05", {6, 4});
    ASSERT_EQ(replay(dir, p.script, {"--seed", "5", "--date", "2001-03-05"}).status, 0);
    runresult r = stats(dir, {"--last"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The plan's lines run through both games; the last eight are those of the unlimited one.
    std::vector<jline> last(p.lines.end() - 8, p.lines.end());
    // The game column reads like 2001-03-05T10:00:00+01:00, so the 8 characters from 11 on are the
    // time of day.
    EXPECT_NE(r.out.find("Last game: 4 normal, unlimited, begun 2001-03-05 " + last[0].game.substr(11, 8) +
                         " +00:00, finished, score " + std::to_string(p.finals[1])),
              std::string::npos)
        << r.out;
    for (const jline& l : last) {
        SCOPED_TRACE(l.problem);
        std::vector<std::string> want = {std::to_string(l.problem),
                                         l.question,
                                         l.typed.empty() ? "(none)" : l.typed,
                                         l.answer,
                                         std::to_string(l.ticks),
                                         std::to_string(l.points)};
        // Only a wrong answer has this seventh cell. The rows are compared whole, so the word
        // beside a right answer would fail too.
        if (!l.right)
            want.push_back("wrong");
        EXPECT_EQ(rowof(r.out, std::to_string(l.problem)), want) << r.out;
    }
    // Wrong at 2, 5 and 8; the time-out at 3 is the slowest, then 6 (18
    // ticks) and 1 (9 ticks).
    EXPECT_NE(r.out.find("3 mistakes; slowest: #3 (300 ticks), #6 (18 ticks), #1 (9 ticks)"), std::string::npos)
        << r.out;
}

TEST(stats, damagedAndCutLinesAreSkippedAndCounted)
{
    const history& h = past();
    const runresult sound = stats(h.dir);
    std::string dir = gamedir();
    std::vector<uint8_t> j = readfile(h.dir + "/QUORVEL.CSV");
    std::string text(j.begin(), j.end());
    // Garbage in the middle, a line cut short by a crash that the next
    // line runs on from, and a cut line at the end.
    const size_t mid = text.find('\n', text.size() / 2) + 1;
    // The open quote in the garbage must not swallow the lines after it. The 60 characters have no
    // line end, so the whole line they were taken from follows on the same line and must still be
    // read. Garbage and fragment make the 2 damaged lines; the tail without a line end is the cut
    // one.
    text = text.substr(0, mid) + "\xff\xfe garbage, \"quoted\n" + text.substr(mid, 60) + text.substr(mid) +
           "2001-03-20T00:00:00+00:00,2001-03";
    writefile(dir + "/QUORVEL.CSV", text);
    runresult r = stats(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // Equal output shows that no sound line was lost and no broken one counted; the notice goes to
    // the error output alone.
    EXPECT_EQ(r.out, sound.out);
    EXPECT_EQ(r.err, "quorvel-stats: " + dir + "/QUORVEL.CSV: 2 damaged lines and 1 cut short line skipped\n");
}

TEST(stats, emptyMissingAndUnreadableFiles)
{
    struct {
        const char* what;
        std::string journal;  // "" for none; "/" for a directory
        std::vector<std::string> args;
        int status;
        std::string out, err;  // expected beginnings
    } cases[] = {
        {"empty", std::string(), {}, 0, "No games in the journal yet.\n", ""},
        {"header only", journalhead, {"--last"}, 0, "No games in the journal yet.\n", ""},
        {"missing", "-", {}, 1, "", "quorvel-stats: no journal "},
        {"a directory", "/", {}, 1, "", "quorvel-stats: cannot read "},
        {"no score file", journalhead, {"--csv", "tables"}, 1, "", "quorvel-stats: cannot read "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = gamedir();
        // "/" puts a directory in the journal's place and "-" leaves the journal out; any other
        // text is written as the file.
        if (c.journal == "/")
            mkdir((dir + "/QUORVEL.CSV").c_str(), 0755);
        else if (c.journal != "-")
            writefile(dir + "/QUORVEL.CSV", c.journal);
        runresult r = stats(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        // rfind from position 0 can match only there, so it compares just the beginning.
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.err.empty() ? 0 : 1) << "one line";
    }
    // A score file cut short.
    std::string dir = gamedir();
    // One byte short of the full size, the closest case to a whole file.
    writefile(dir + "/QUORVEL.HSC", std::vector<uint8_t>(60199, 0));
    runresult r = stats(dir, {"--csv", "tables"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quorvel-stats: " + dir + "/QUORVEL.HSC is damaged: 60199 bytes, not 60200\n");
    // Help.
    r = stats(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: quorvel-stats", 0), 0u);
}

TEST(stats, csvOfTheTablesAndOfTheGames)
{
    const history& h = past();
    runresult t = stats(h.dir, {"--csv", "tables"});
    ASSERT_EQ(t.status, 0) << t.err;
    // Table 1 holds the twelve easy games, best first, all named T.
    std::vector<played> easy;
    for (const played& g : h.games)
        if (g.mode == "1" && g.finished)
            easy.push_back(g);
    // Equal scores keep the order in which they were played.
    std::stable_sort(easy.begin(), easy.end(), [](const played& a, const played& b) { return a.score > b.score; });
    EXPECT_EQ(t.out.rfind("table,place,name,score,date\r\n1,1,T," + std::to_string(easy[0].score) + ",2001-03-", 0), 0u)
        << t.out;
    EXPECT_NE(t.out.find("\r\n1,12,T," + std::to_string(easy[11].score) + ",2001-03-"), std::string::npos);
    EXPECT_NE(t.out.find("\r\n6,1,T,"), std::string::npos);
    // The header, 12 easy games, 2 unlimited and 1 hexadecimal; the game left early is in no
    // table.
    EXPECT_EQ(std::count(t.out.begin(), t.out.end(), '\n'), 1 + 12 + 2 + 1);

    runresult j = stats(h.dir, {"--csv", "journal"});
    ASSERT_EQ(j.status, 0) << j.err;
    std::string want = "game,mode,problems,right,ticks,score\r\n";
    // by gathers the lines of each game, while order remembers when each was first met, because
    // the map would sort them by key and the rows are expected in order of play.
    std::map<std::pair<std::string, std::string>, std::vector<jline>> by;
    std::vector<std::pair<std::string, std::string>> order;
    for (const jline& l : h.lines) {
        auto k = std::make_pair(l.game, l.mode);
        if (by[k].empty())
            order.push_back(k);
        by[k].push_back(l);
    }
    for (auto& k : order) {
        const std::vector<jline>& ls = by[k];
        int right = 0, ticks = 0;
        for (const jline& l : ls)
            right += l.right, ticks += l.ticks;
        // A finished easy game has 16 lines; the one left early has 5 and gets no row.
        if (k.second == "1" && ls.size() < 16)
            continue;  // not finished
        // The score of a line is the total so far, so the last line has the game's final score.
        want += k.first + "," + k.second + "," + std::to_string(ls.size()) + "," + std::to_string(right) + "," +
                std::to_string(ticks) + "," + std::to_string(ls.back().score) + "\r\n";
    }
    EXPECT_EQ(j.out, want);
}

TEST(stats, theChartShowsEachModeInItsColour)
{
    const history& h = past();
    const std::string png = h.dir + "/chart.png";
    runresult r = stats(h.dir, {"--plot", png});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Chart of 15 finished games written to " + png + "\n");
    picture p = readpng(png);
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    std::map<int, int> count;
    for (uint8_t c : p.pixels)
        count[c]++;
    EXPECT_GT(count[9], 20) << "easy games, light blue";
    EXPECT_GT(count[14], 9) << "unlimited games, yellow";
    EXPECT_GT(count[11], 9) << "the hexadecimal game, light cyan";
    EXPECT_EQ(count[10], 0) << "no game of the a bit hard level";
    EXPECT_GT(count[27], 50) << "text in the game's greys";
    for (auto& [c, n] : count)
        EXPECT_TRUE(n == 0 || c == 0 || c == 7 || c == 8 || c == 9 || c == 11 || c == 14 || (c >= 18 && c <= 27)) << c;

    // Where the chart cannot be written.
    const std::string nowhere = h.dir + "/nonexistent/chart.png";
    r = stats(h.dir, {"--plot", nowhere});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("quorvel-stats: cannot write the chart to " + nowhere, 0), 0u) << r.err;
}

TEST(stats, practiceIsFinishedOnlyWhenPlayedToItsEnd)
{
    // Of each way of play a game played to its end and one left early; a
    // lesson of a journal from before lessons were named counts as it did.
    // A game at another pace ends as at the game's own and is shown apart,
    // named with its pace.
    const struct {
        std::string mode;
        int32_t end;
        std::string shown;
    } ways[] = {{"lesson tables-6-9.txt (3)", 3, ""},
                {"challenge", 16, ""},
                {"lesson", 1, ""},
                {"lesson tables-6-9.txt (3) untimed", 3, "lesson tables-6-9.txt (3), untimed"},
                {"challenge x10", 16, "challenge, time x10"},
                {"1 x2", 16, "1 easy level, time x2"},
                {"1 untimed", 16, "1 easy level, untimed"}};
    std::string text = journalhead;
    int game = 0;
    for (const auto& w : ways)
        for (int32_t answered : {w.end, w.end - 1})
            for (int32_t n = 1; n <= answered; n++) {
                jline l;
                l.game = "2001-03-05T10:00:" + std::string(game < 10 ? "0" : "") + std::to_string(game) + "+01:00";
                l.time = l.game;
                l.mode = w.mode;
                l.problem = n;
                text += jrow(l);
                game += n == answered;
            }
    const std::string dir = gamedir();
    writefile(dir + "/QUORVEL.CSV", text);
    runresult r = stats(dir, {"--all"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rowof(r.out, "lesson tables-6-9.txt (3)"),
              (std::vector<std::string>{"lesson tables-6-9.txt (3)", "2", "1", "0", "0", "-"}))
        << r.out;
    EXPECT_EQ(rowof(r.out, "challenge"), (std::vector<std::string>{"challenge", "2", "1", "0", "0", "-"})) << r.out;
    EXPECT_EQ(rowof(r.out, "lesson"), (std::vector<std::string>{"lesson", "1", "1", "0", "0", "-"})) << r.out;
    for (const auto& w : ways)
        if (!w.shown.empty()) {
            EXPECT_EQ(rowof(r.out, w.shown), (std::vector<std::string>{w.shown, "2", "1", "0", "0", "-"})) << r.out;
        }
    EXPECT_TRUE(rowof(r.out, "1 easy level").empty()) << "no game at the game's own pace was played";
}

TEST(stats, theTicksOfAKindAreThoseOfAnswersAtTheGamesOwnPace)
{
    // Three timed additions of 10, 20 and 30 ticks; four more without the
    // clock or with a slower one count as answers but not for the median.
    const struct {
        const char* mode;
        int32_t ticks;
    } answers[] = {{"1", 10}, {"1 untimed", 0}, {"1", 20}, {"1 untimed", 0}, {"drill x10", 2}, {"1", 30}, {"1 x2", 1}};
    std::string text = journalhead;
    int32_t n = 0;
    for (const auto& a : answers) {
        jline l;
        l.time = l.game = "2001-03-05T10:00:0" + std::to_string(n) + "+01:00";
        l.mode = a.mode;
        l.problem = 1;
        l.ticks = a.ticks;
        l.right = 1;
        text += jrow(l);
        n++;
    }
    const std::string dir = gamedir();
    writefile(dir + "/QUORVEL.CSV", text);
    runresult r = stats(dir, {"--all"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rowof(r.out, "addition"), (std::vector<std::string>{"addition", "7", "100%", "20 (1.1 s)"})) << r.out;
}

// One game of each mode: the key of the chart shows each in its colour,
// and the class page draws it in the darker half of the same.
TEST(stats, eachMenuGameKeepsItsColourInTheChartAndOnThePage)
{
    const std::string dir = gamedir();
    plannedgames p = plangames(11, "2001-03-05", {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(replay(dir, p.script, {"--seed", "11", "--date", "2001-03-05"}).status, 0);
    struct shade {
        uint8_t chart;
        const char* page;
    };
    // Entry k belongs to mode k + 1; the palette numbers do not rise with the mode.
    const shade want[6] = {{9, "#0000aa"},  {10, "#00aa00"}, {12, "#aa0000"},
                           {14, "#aa5500"}, {13, "#aa00aa"}, {11, "#00aaaa"}};

    runresult r = stats(dir, {"--plot", dir + "/chart.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const picture chart = readpng(dir + "/chart.png");
    // The point lies 3 right of and 5 below the corner of a box. Boxes are 104 apart across and 11
    // down: mode 5 (k = 4) is in column 1 of row 1, at (115, 192).
    for (int k = 0; k < 6; k++)  // the key's boxes, three to a row
        EXPECT_EQ(at(chart, 8 + k % 3 * 104 + 3, 176 + k / 3 * 11 + 5), want[k].chart) << "mode " << k + 1;

    r = stats(dir, {"class", "--html", dir + "/class.html"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> bytes = readfile(dir + "/class.html");
    const std::string html(bytes.begin(), bytes.end());
    std::map<std::string, std::string> keyed;
    // Takes the fill colour of a box and the mode number that begins the text right after it.
    const std::regex key("fill=\"(#[0-9a-f]{6})\"/><text[^>]*>([1-6]) ");
    for (std::sregex_iterator i(html.begin(), html.end(), key), end; i != end; ++i)
        keyed[(*i)[2]] = (*i)[1];
    // Checked before the lookups below, because asking the map for a missing mode would add an
    // empty entry.
    ASSERT_EQ(keyed.size(), 6u) << html;
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(keyed[std::to_string(k + 1)], want[k].page) << "mode " << k + 1;
}

TEST(stats, aChartOfOneDayHasTheDateAtEachEnd)
{
    const std::string dir = gamedir();
    // Two games on one day, so the time axis begins and ends on the same date.
    plannedgames p = plangames(7, "2001-03-05", {1, 1});
    ASSERT_EQ(replay(dir, p.script, {"--seed", "7", "--date", "2001-03-05"}).status, 0);
    runresult r = stats(dir, {"--plot", dir + "/chart.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const picture chart = readpng(dir + "/chart.png");
    // The ink under the time axis (right of the scale's labels), in its
    // left and right halves.
    int inkleft = 0, inkright = 0;
    for (int y = 160; y < 172; y++)
        for (int x = 46; x < 320; x++)
            if (at(chart, x, y) != 0)
                (x < 160 ? inkleft : inkright)++;
    // Without this an empty strip would pass the next check as 0 equal to 0.
    EXPECT_GT(inkleft, 20);
    EXPECT_EQ(inkright, inkleft) << "the same date at the other end";
}

TEST(stats, scoresAtTheEndsOf32BitsAreChartedAndTheChartEnds)
{
    // Anyone may write a shared journal: games of the highest and lowest
    // scores 32 bits hold. The scale's top rounds up past them, to 2.5e9.
    const std::string dir = gamedir();
    std::string text = journalhead;
    const int32_t scores[] = {2100000000, INT32_MAX, INT32_MIN, 7};
    for (size_t g = 0; g < std::size(scores); g++) {
        jline l;
        l.time = l.game = "2001-03-0" + std::to_string(g + 1) + "T10:00:00+01:00";
        l.mode = "drill";
        l.problem = 1;
        l.question = "2 + 2";
        l.answer = l.typed = "4";
        l.right = 1;
        l.score = scores[g];
        l.player = "ann";
        text += jrow(l);
    }
    writefile(dir + "/QUORVEL.CSV", text);
    const std::string png = dir + "/chart.png", page = dir + "/report.html";
    runresult r = runbin(dir, "quorvel-stats", "", {"--data", dir, "--all", "--plot", png}, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Chart of 4 finished games written to " + png + "\n");
    EXPECT_EQ(readpng(png).width, 320);
    r = runbin(dir, "quorvel-stats", "", {"class", "--data", dir, "--html", page}, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes = readfile(page);
    const std::string html(bytes.begin(), bytes.end());
    EXPECT_NE(html.find("text-anchor=\"end\">2500000000</text>"), std::string::npos);
    EXPECT_NE(html.find("scores from -2147483648 to 2147483647"), std::string::npos);
}
