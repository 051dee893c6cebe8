// zindrako class over a folder of three players' known games, a journal of
// the old 13 columns before them and a damaged line among them: the figures
// of the text and of the CSV are those worked out here from the same games;
// the ranking of a day's challenge; the HTML page in headless Chromium.
#include "quorvel/drill/drill.h"
#include "tests/quorvel/game/play.h"
#include "tests/support/journalgames.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {
const char* const challengeday = "2001-03-07";

// The folder: an unlimited game of a copy from before the player column;
// two easy games of ann's (one wrong answer in each, at problem 2),
// a hexadecimal and an unlimited game of bob's; the challenge of
// 2001-03-07 played by ann (wrong at problem 1 after 5 ticks), bob (all
// right) and carl (wrong at problem 1 after 50 ticks), every other answer
// right after 5 ticks; then ann's second try, wrong at problem 1 again (a
// time-out, so that it begins later) and the rest at once,
// which would rank first but does not count.
struct folder {
    std::string dir = gamedir();
    jbook book;
    std::vector<given> problems = challengeproblems(challengeseed(2001, 3, 7, ""));

    void play(const std::string& script, const std::vector<std::string>& args)
    {
        runresult r = replay(dir, script, args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string challenge(int32_t firstwait, bool firstright, int32_t wait)
    {
        std::string s;
        for (size_t k = 0; k < problems.size(); k++) {
            const bool right = k > 0 || firstright;
            s += typed(ltos(problems[k].p3 + (right ? 0 : 1))) + "wait:" + std::to_string(k ? wait : firstwait) +
                 " Enter ";
        }
        return s + "Enter";
    }
    folder()
    {
        plannedgames old = plangames(81, "2001-03-04", {4});
        play(old.script, {"--seed", "81", "--date", "2001-03-04"});
        std::vector<uint8_t> bytes = readfile(dir + "/QUORVEL.CSV");
        std::string text(bytes.begin(), bytes.end()), thirteen = std::string(journalheadnoplayer) + "\r\n";
        for (size_t at = text.find('\n') + 1; at < text.size(); at = text.find('\n', at) + 1)
            thirteen += text.substr(at, text.rfind(',', text.find('\n', at)) - at) + "\r\n";
        writefile(dir + "/QUORVEL.CSV", thirteen + "a damaged line, \"\r\n");

        auto annplan = [](int n) { return n == 2 ? answerplan{ans_wrong, 5} : answerplan{ans_right, 9}; };
        plannedgames ann = plangames(82, "2001-03-05", {1, 1}, 0, annplan);
        play(ann.script, {"--seed", "82", "--date", "2001-03-05", "--player", "ann"});
        plannedgames bob = plangames(83, "2001-03-06", {6, 4});
        play(bob.script, {"--seed", "83", "--date", "2001-03-06", "--player", "bob"});
        for (auto [who, script] : std::vector<std::pair<std::string, std::string>>{{"ann", challenge(5, false, 5)},
                                                                                   {"bob", challenge(5, true, 5)},
                                                                                   {"carl", challenge(50, false, 5)},
                                                                                   {"ann", challenge(300, false, 0)}})
            play(script, {"--challenge", "--date", challengeday, "--player", who});
        jload((dir + "/QUORVEL.CSV").c_str(), book);
    }
};

const folder& theclass()
{
    static const folder f;
    return f;
}

runresult report(const std::vector<std::string>& args)
{
    std::vector<std::string> a = {"class", "--data", theclass().dir};
    a.insert(a.end(), args.begin(), args.end());
    return runbin(theclass().dir, "quorvel-stats", "", a);
}

std::vector<std::string> split(const std::string& line, const std::regex& gap)
{
    std::vector<std::string> cells;
    for (std::sregex_token_iterator it(line.begin(), line.end(), gap, -1), e; it != e; ++it)
        cells.push_back(*it);
    return cells;
}

// The rows of the table under `title`, each split into its cells: where two
// or more blanks stand in the text, at the commas of the CSV (whose fields
// here need no quotes).
std::vector<std::vector<std::string>> section(const std::string& out, const std::string& title, bool csv)
{
    const std::string eol = csv ? "\r\n" : "\n";
    size_t at = out.find(title + eol);
    std::vector<std::vector<std::string>> rows;
    if (at == std::string::npos)
        return rows;
    at += title.size() + eol.size();
    const std::regex gap(csv ? "," : "  +");
    for (size_t end; (end = out.find(eol, at)) != std::string::npos && end > at; at = end + eol.size())
        rows.push_back(split(out.substr(out.find_first_not_of(' ', at), end - out.find_first_not_of(' ', at)), gap));
    return rows;
}

double med(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Ticks as seconds to a tenth: 18.2 ticks (1193182 / 65536) a second.
std::string secs(double ticks)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", ticks * 65536 / 1193182);
    return buf;
}

std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, v == std::floor(v) ? "%.0f" : "%.1f", v);
    return buf;
}

// What the class table says of each player, worked out from the lines.
std::map<std::string, std::vector<std::string>> expectedclass(const jbook& b)
{
    std::map<std::string, std::vector<jline>> by;
    for (const jline& l : b.lines)
        by[l.player.empty() ? "(no name)" : l.player].push_back(l);
    std::map<std::string, std::vector<std::string>> out;
    for (auto& [who, ls] : by) {
        std::map<std::pair<std::string, std::string>, int> games;
        int right = 0;
        std::vector<double> ticks;
        std::string last;
        for (const jline& l : ls) {
            games[{l.game, l.mode}] = std::max(games[{l.game, l.mode}], int(l.problem));
            right += l.right;
            ticks.push_back(l.ticks);
            last = std::max(last, l.time);  // one offset throughout
        }
        int finished = 0;
        for (auto& [g, top] : games)
            finished += g.second == "4" || top == 16;  // the unlimited games all end at their third miss
        out[who] = {who,
                    std::to_string(games.size()),
                    std::to_string(finished),
                    std::to_string(ls.size()),
                    std::to_string(std::lround(100.0 * right / double(ls.size()))) + "%",
                    secs(med(ticks)),
                    last.substr(0, 10) + " " + last.substr(11, 5)};
    }
    return out;
}
}  // namespace

TEST(classreport, theClassTableAndTheCsvHoldEachPlayersFigures)
{
    const folder& f = theclass();
    EXPECT_EQ(f.book.damaged, 1);
    for (bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "csv" : "text");
        runresult r = report(csv ? std::vector<std::string>{"--csv"} : std::vector<std::string>{});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "quorvel-stats: " + f.dir + "/QUORVEL.CSV: 1 damaged line skipped\n");
        const auto rows = section(r.out, "Class", csv);
        ASSERT_EQ(rows.size(), 5u) << r.out;
        EXPECT_EQ(rows[0][0], "Player");
        std::map<std::string, std::vector<std::string>> want = expectedclass(f.book), got;
        for (size_t k = 1; k < rows.size(); k++)
            got[rows[k][0]] = rows[k];
        EXPECT_EQ(got, want) << r.out;
        EXPECT_EQ(rows[1][0], "(no name)") << "players by name, the unnamed first";

        // The games of the easy level of ann's: both finished.
        std::vector<std::string> easy;
        for (const auto& row : section(r.out, "Games", csv))
            if (row[0] == "ann" && row[1] == "1 easy level")
                easy = row;
        std::vector<double> scores;
        for (const jline& l : f.book.lines)
            if (l.player == "ann" && l.mode == "1" && l.problem == 16)
                scores.push_back(l.score);
        ASSERT_EQ(scores.size(), 2u);
        EXPECT_EQ(easy, (std::vector<std::string>{"ann", "1 easy level", "2", "2", num(std::max(scores[0], scores[1])),
                                                  num(med(scores)), "-"}));

        // ann missed the challenge's first problem twice and two easy
        // problems once: in that order.
        std::vector<std::vector<std::string>> missed;
        for (const auto& row : section(r.out, "Missed most often", csv))
            if (row[0] == "ann")
                missed.push_back(row);
        ASSERT_EQ(missed.size(), 3u) << r.out;
        const given& p = f.problems[0];
        EXPECT_EQ(missed[0][1], ltos(p.p1) + " " + regnestr[p.kind] + " " + ltos(p.p2));
        EXPECT_EQ(missed[0][2], ltos(p.p3));
        EXPECT_EQ(missed[0][3], "2");
        EXPECT_EQ(missed[1][3], "1");
        EXPECT_EQ(missed[2][3], "1");
    }
}

TEST(classreport, theChallengeIsRankedByScoreThenTimeFirstTriesOnly)
{
    const int32_t right5 = points(5);
    const struct {
        std::vector<std::string> args;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {{"--date", challengeday},
         // 80 ticks are 4.394 seconds, 125 ticks 6.866.
         {{"Place", "player", "score", "right", "seconds"},
          {"1", "bob", std::to_string(16 * right5), "16", "4.4"},
          {"2", "ann", std::to_string(15 * right5), "15", "4.4"},
          {"3", "carl", std::to_string(15 * right5), "15", "6.9"}}},
        {{"--date", "2001-03-06"}, {{"(none)"}}},
    };
    for (const auto& c : cases) {
        runresult r = report(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(section(r.out, "Challenge of " + c.args[1], false), c.rows) << r.out;
    }
    EXPECT_EQ(report({"--date", "2001-3-7"}).status, 2);  // a command line refused
    EXPECT_EQ(report({"--csv", "--html", "x.html"}).status, 2);
}

TEST(classreport, aChallengePlayedAtAnotherPaceIsShownApartAndNeverRanked)
{
    // erin's untimed challenge beats fay's timed one on points, and is not
    // ranked beside it; it is a way of play of its own in her games.
    const std::string dir = gamedir();
    std::string script;
    for (const given& g : challengeproblems(challengeseed(2001, 3, 7, "")))
        script += typed(ltos(g.p3)) + "wait:5 Enter ";
    for (auto [who, clock] : {std::pair{"fay", ""}, {"erin", "--untimed"}}) {
        std::vector<std::string> args = {"--challenge", "--date", challengeday, "--player", who};
        if (*clock)
            args.push_back(clock);
        const runresult r = replay(dir, script + "Enter", args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const runresult r = runbin(dir, "quorvel-stats", "", {"class", "--data", dir, "--date", challengeday});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(section(r.out, std::string("Challenge of ") + challengeday, false),
              (std::vector<std::vector<std::string>>{{"Place", "player", "score", "right", "seconds"},
                                                     {"1", "fay", std::to_string(16 * points(5)), "16", "4.4"}}))
        << r.out;
    const std::vector<std::vector<std::string>> games = section(r.out, "Games", false);
    bool shown = false;
    for (const std::vector<std::string>& row : games)
        shown = shown || (row.size() > 2 && row[0] == "erin" && row[1] == "challenge, untimed" && row[2] == "1");
    EXPECT_TRUE(shown) << r.out;
}

TEST(classreport, eachClassWordsChallengeIsRankedOnItsOwn)
{
    // gil plays the challenge of class 4a, hal that of 4b, ivy that of no
    // class word, all rightly: each ranking holds its own class's only.
    const std::string dir = gamedir();
    for (auto [who, word] : {std::pair{"gil", "4a"}, {"hal", "4b"}, {"ivy", ""}}) {
        std::string script;
        for (const given& g : challengeproblems(challengeseed(2001, 3, 7, word)))
            script += typed(ltos(g.p3)) + "wait:5 Enter ";
        std::vector<std::string> args = {"--challenge", "--date", challengeday, "--player", who};
        if (*word)
            args.insert(args.end(), {"--class", word});
        const runresult r = replay(dir, script + "Enter", args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    for (auto [word, who] : {std::pair{"4a", "gil"}, {"4b", "hal"}, {"", "ivy"}}) {
        std::vector<std::string> args = {"class", "--data", dir, "--date", challengeday};
        if (*word)
            args.insert(args.end(), {"--class", word});
        const runresult r = runbin(dir, "quorvel-stats", "", args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string title = std::string("Challenge of ") + challengeday + (*word ? ", class " : "") + word;
        EXPECT_EQ(section(r.out, title, false),
                  (std::vector<std::vector<std::string>>{{"Place", "player", "score", "right", "seconds"},
                                                         {"1", who, std::to_string(16 * points(5)), "16", "4.4"}}))
            << r.out;
    }
}

namespace {
// Headless Chromium on a file: the DOM once its scripts ran, what it wrote
// on standard error (console messages among it), and every address its net
// log names. Without the sandbox only as root, where it will not start with
// one.
struct browsed {
    int status = -1;
    std::string dom, err, net;
};
browsed chromium(const std::string& url, const std::string& dir)
{
    browsed b;
    const std::string profile = scratchdir();
    std::string cmd = "chromium --headless --disable-gpu --disable-background-networking --disable-component-update "
                      "--no-first-run --disable-sync --enable-logging=stderr --v=0 --user-data-dir=" +
                      profile + " --log-net-log=" + dir + "/net.json" + (geteuid() == 0 ? " --no-sandbox" : "") +
                      " --dump-dom '" + url + "' >" + dir + "/dom.html 2>" + dir + "/chromium.err";
    b.status = std::system(cmd.c_str());
    for (auto [file, into] : {std::pair{"/dom.html", &b.dom}, {"/chromium.err", &b.err}, {"/net.json", &b.net}}) {
        std::vector<uint8_t> bytes = readfile(dir + file);
        into->assign(bytes.begin(), bytes.end());
    }
    return b;
}

std::vector<std::string> all(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> out;
    std::regex re(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), re), e; it != e; ++it)
        out.push_back(it->size() > 1 ? (*it)[1].str() : it->str());
    return out;
}

std::string textof(std::string html)
{
    html = std::regex_replace(html, std::regex("<[^>]*>"), "");
    return std::regex_replace(html, std::regex("&amp;"), "&");
}
}  // namespace

TEST(classreport, theHtmlPageStandsAloneSortsAndDescribesEachChart)
{
    if (!exists("/usr/bin/chromium"))
        GTEST_SKIP() << "Chromium is not installed (scripts/deps.sh --test installs it)";
    const std::string out = scratchdir(), page = out + "/report.html";
    runresult r = report({"--html", page, "--date", challengeday});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Report of 4 players written to " + page + "\n");
    std::vector<uint8_t> bytes = readfile(page);
    const std::string html(bytes.begin(), bytes.end());
    EXPECT_TRUE(all(html, "(src=|@import|url\\(|https?:)").empty()) << "nothing from outside";
    EXPECT_TRUE(all(html, "href=\"([^#][^\"]*)\"").empty()) << "links only within the page";

    // Sorted by games, most first, as the address asks.
    browsed b = chromium("file://" + page + "#sort=1-", out);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(all(b.err, ":CONSOLE[^\n]*").empty()) << b.err;
    for (const std::string& url : all(b.net, "\"url\":\"([a-z]+:[^\"]*)\""))
        EXPECT_TRUE(url.rfind("file://" + page, 0) == 0 ||
                    std::regex_search(url, std::regex("^https?://[a-z0-9.]*"
                                                      "(google\\.com|googleapis\\.com)/")))
            << "a request outside the file: " << url;

    // A row for every player with the figures of the text's table, in the
    // order sorted.
    const std::string classtable = b.dom.substr(b.dom.find("<table id=\"class\""));
    EXPECT_NE(classtable.find("aria-sort=\"descending\""), std::string::npos);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& tr : all(classtable.substr(0, classtable.find("</table>")), "<tr>(.*?)</tr>")) {
        std::vector<std::string> cells;
        for (const std::string& cell : all(tr, "<t[hd][^>]*>(.*?)</t[hd]>"))
            cells.push_back(textof(cell));
        rows.push_back(cells);
    }
    std::vector<std::vector<std::string>> want = section(report({}).out, "Class", false);
    ASSERT_EQ(rows.size(), want.size());
    for (size_t k = 1; k < rows.size(); k++)
        EXPECT_NE(std::find(want.begin(), want.end(), rows[k]), want.end()) << rows[k][0];
    EXPECT_EQ(rows[1][0], "ann") << "most games first";
    EXPECT_EQ(rows[2][0], "bob");

    // A section for each player, each with its chart and the chart's words.
    const std::vector<std::string> sections = all(b.dom, "<section[^>]*>([\\s\\S]*?)</section>");
    ASSERT_EQ(sections.size(), 4u);
    for (const std::string& s : sections) {
        SCOPED_TRACE(s.substr(0, 80));
        EXPECT_EQ(all(s, "<svg[^>]*role=\"img\"").size(), 1u);
        EXPECT_EQ(all(s, "<title[^>]*>Scores over time of [^<]+</title>").size(), 1u);
        const std::vector<std::string> words = all(s, "<desc[^>]*>(Scores of [^<]+)</desc>");
        ASSERT_EQ(words.size(), 1u);
        EXPECT_NE(s.find("<figcaption>" + words[0] + "</figcaption>"), std::string::npos);
        EXPECT_GE(all(s, "<th scope=\"col\">").size(), 10u) << "tables with headers";
    }
    EXPECT_NE(b.dom.find("1 easy level, 2 games"), std::string::npos);
}

TEST(classreport, numbersLineUpOnTheirPoints)
{
    // The median seconds of the kinds, short and long: every units digit
    // of the column stands in one place.
    runresult r = report({});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t from = r.out.find("Problems\n"), to = r.out.find("\n\n", from);
    ASSERT_NE(to, std::string::npos);
    std::set<size_t> units;
    bool halves = false;
    std::istringstream lines(r.out.substr(from, to - from));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        const size_t end = line.find_last_not_of(' ');
        const size_t point = line.rfind('.');
        const bool half = point != std::string::npos && point + 2 == end + 1;
        halves = halves || half;
        units.insert(half ? point - 1 : end);
    }
    EXPECT_TRUE(halves) << r.out;
    EXPECT_EQ(units.size(), 1u) << r.out;
}

TEST(classreport, namesFromASharedJournalCannotActOnTheTerminalTheSheetOrThePage)
{
    // Anyone in the group may write the journal and the score file: their
    // names and problems are shown, never obeyed, by the report and by the
    // score tables' CSV alike.
    const std::string dir = gamedir();
    std::string text = journalhead;
    const char* const names[] = {"\x1b]0;owned\x07"
                                 "eve",
                                 "=HYPERLINK(\"http://x\")",
                                 "<script>alert(1)</script>",
                                 "-2+3",
                                 "@SUM(1+1)*cmd",
                                 "rub\x7fout",
                                 "\xC2\x9B"
                                 "31m"};
    for (const char* who : names) {
        jline l;
        l.time = l.game = "2001-03-05T10:00:00+01:00";
        l.mode = "1";
        l.problem = 1;
        l.question = "<i>2 + 2</i>";
        l.answer = "<u>4</u>";
        l.player = who;
        text += jrow(l);
    }
    writefile(dir + "/QUORVEL.CSV", text);
    std::vector<uint8_t> image(60200, 0);
    for (size_t k = 0; k < std::size(names); k++) {
        uint8_t* e = image.data() + k * 43;
        for (size_t c = 0; names[k][c] && c < 32; c++)
            e[c] = uint8_t(names[k][c]);
        e[35] = uint8_t(100 - k);
    }
    writefile(dir + "/QUORVEL.HSC", image);
    const std::string page = dir + "/report.html";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"class"}, {"class", "--csv"}, {"class", "--html", page}, {"--csv", "tables"}}) {
        std::vector<std::string> a = {"--data", dir};
        a.insert(a.end(), args.begin(), args.end());
        runresult r = runbin(dir, "quorvel-stats", "", a);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* control : {"\x1b", "\x7f", "\xC2\x9B"})
            EXPECT_EQ(r.out.find(control), std::string::npos) << args[0] << " " << r.out;
        if (args.size() == 1) {
            EXPECT_NE(r.out.find("?]0;owned?eve"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("rub?out"), std::string::npos) << r.out;
        }
        if (args.size() == 2) {
            // A name in the report's first column, or in the tables' third.
            const std::string before = args[1] == "tables" ? "," : "\r\n";
            EXPECT_NE(r.out.find(before + "\"'=HYPERLINK(\"\"http://x\"\")\","), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(before + "'-2+3,"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(before + "'@SUM(1+1)*cmd,"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(before + "?]0;owned?eve,"), std::string::npos) << r.out;
        }
    }
    std::vector<uint8_t> bytes = readfile(page);
    const std::string html(bytes.begin(), bytes.end());
    for (const char* raw : {"<script>alert", "<i>", "<u>"})
        EXPECT_EQ(html.find(raw), std::string::npos) << raw;
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // The missed problem's question and answer, in the table of what each
    // player misses most.
    EXPECT_NE(html.find("<th scope=\"row\">&lt;i&gt;2 + 2&lt;/i&gt;</th><td>&lt;u&gt;4&lt;/u&gt;</td>"),
              std::string::npos);
}

TEST(classreport, theBestOfEachScoreTableAndADamagedScoreFile)
{
    const folder& f = theclass();
    std::vector<int32_t> want;  // the scores of the easy games, all entered in table 1 as T
    for (const jline& l : f.book.lines)
        if (l.mode == "1" && l.problem == 16)
            want.push_back(l.score);
    runresult r = report({});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = section(r.out, "Score tables, the best 5 of each", false);
    ASSERT_FALSE(rows.empty()) << r.out;
    std::vector<std::vector<std::string>> easy;
    for (const auto& row : rows)
        if (row[0] == "Easy level, 16 problems")
            easy.push_back(row);
    std::sort(want.rbegin(), want.rend());
    ASSERT_EQ(easy.size(), want.size());
    for (size_t k = 0; k < easy.size(); k++)
        EXPECT_EQ(easy[k], (std::vector<std::string>{"Easy level, 16 problems", std::to_string(k + 1), "T",
                                                     std::to_string(want[k]), "2001-03-05"}));

    // A score file cut short: told in one line, and the rest of the report
    // stands.
    const std::string dir = gamedir();
    writefile(dir + "/QUORVEL.CSV", readfile(f.dir + "/QUORVEL.CSV"));
    writefile(dir + "/QUORVEL.HSC", std::vector<uint8_t>(100, 0));
    r = runbin(dir, "quorvel-stats", "", {"class", "--data", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.err.find(dir + "/QUORVEL.HSC is damaged: 100 bytes, not 60200; the report leaves out the score tables\n"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("Score tables"), std::string::npos);
    EXPECT_EQ(section(r.out, "Class", false), section(report({}).out, "Class", false));
}

TEST(classreport, aHugeFieldCostsTheReportOnlyItsBound)
{
    // A line of a name and a question of megabytes: the report shows their
    // first 40 and 64 bytes, and stays as long as it is for a short name.
    const std::string dir = gamedir();
    jline l;
    l.time = l.game = "2001-03-05T10:00:00+01:00";
    l.mode = "1";
    l.problem = 1;
    l.question = "1 + 1" + std::string(8 << 20, 'q');
    l.answer = "2";
    l.player = std::string(8 << 20, 'n');
    writefile(dir + "/QUORVEL.CSV", journalhead + jrow(l));
    const std::string page = dir + "/report.html";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"--csv"}, {"--html", page}}) {
        std::vector<std::string> a = {"class", "--data", dir};
        a.insert(a.end(), args.begin(), args.end());
        runresult r = runbin(dir, "quorvel-stats", "", a);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string out = r.out;
        if (!args.empty() && args[0] == "--html") {
            std::vector<uint8_t> bytes = readfile(page);
            out.assign(bytes.begin(), bytes.end());
        }
        EXPECT_LT(out.size(), 16000u);
        EXPECT_NE(out.find(std::string(40, 'n')), std::string::npos);
        EXPECT_EQ(out.find(std::string(41, 'n')), std::string::npos);
        EXPECT_NE(out.find("1 + 1" + std::string(59, 'q')), std::string::npos);
        EXPECT_EQ(out.find(std::string(60, 'q')), std::string::npos);
    }
}

// Journals downloaded from browsers: merged into the report by each line's
// key, so that the same download given twice, or holding lines the class
// journal has, counts once; a folder without a journal of its own reads
// the downloads alone.
TEST(classreport, downloadedJournalsCountEachLineOnce)
{
    const folder& f = theclass();
    const std::string dir = gamedir(), empty = gamedir();
    writefile(dir + "/QUORVEL.CSV", readfile(f.dir + "/QUORVEL.CSV"));
    const std::string download = dir + "/QUORVEL-ann.csv";
    writefile(download, readfile(f.dir + "/QUORVEL.CSV"));
    const runresult plain = runbin(dir, "quorvel-stats", "", {"class", "--data", dir});
    const runresult twice = runbin(dir, "quorvel-stats", "", {"class", "--data", dir, "--journal", download, download});
    const runresult alone = runbin(empty, "quorvel-stats", "", {"class", "--data", empty, "--journal", download});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(twice.status, 0) << twice.err;
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(section(twice.out, "Class", false), section(plain.out, "Class", false));
    EXPECT_EQ(section(alone.out, "Class", false), section(plain.out, "Class", false));
    EXPECT_EQ(section(twice.out, "Problems", false), section(plain.out, "Problems", false));
}

TEST(classreport, theMostMissedAreCountedThenTheLastMissedThenByProblem)
{
    // One player's misses: how often first; of equal counts the one missed
    // last (in UTC: 09:30 at +00:00 is after 10:00 at +01:00); of equal
    // times by problem; and five of them only.
    const std::string dir = gamedir();
    const struct {
        const char *question, *time;
    } misses[] = {
        {"1 + 1", "2001-03-05T10:00:01+01:00"}, {"2 + 2", "2001-03-05T10:00:02+01:00"},
        {"1 + 1", "2001-03-05T10:00:03+01:00"}, {"3 + 3", "2001-03-05T10:00:04+01:00"},
        {"2 + 2", "2001-03-05T10:00:05+01:00"}, {"3 + 3", "2001-03-05T09:30:00+00:00"},
        {"1 + 1", "2001-03-05T10:00:06+01:00"}, {"9 + 9", "2001-03-05T10:00:07+01:00"},
        {"8 + 8", "2001-03-05T10:00:07+01:00"}, {"7 + 7", "2001-03-05T10:00:08+01:00"},
        {"6 + 6", "2001-03-05T10:00:00+01:00"},
    };
    std::string text = journalhead;
    int32_t n = 0;
    for (const auto& m : misses) {
        jline l;
        l.time = m.time;
        l.game = "2001-03-05T10:00:00+01:00";
        l.mode = "4";
        l.problem = ++n;
        l.question = m.question;
        l.answer = "0";
        l.player = "ann";
        text += jrow(l);
    }
    writefile(dir + "/QUORVEL.CSV", text);
    runresult r = runbin(dir, "quorvel-stats", "", {"class", "--csv", "--data", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<std::string>> want = {
        {"Player", "problem", "answer", "times", "last missed"}, {"ann", "1 + 1", "0", "3", "2001-03-05 10:00"},
        {"ann", "3 + 3", "0", "2", "2001-03-05 09:30"},          {"ann", "2 + 2", "0", "2", "2001-03-05 10:00"},
        {"ann", "7 + 7", "0", "1", "2001-03-05 10:00"},          {"ann", "8 + 8", "0", "1", "2001-03-05 10:00"}};
    EXPECT_EQ(section(r.out, "Missed most often", true), want) << r.out;
}
