// The front door: every program's command line, the data directory that
// zindrako finds and makes, the replay's scratch copy, and the rules for a
// folder a group shares and for root.
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/platform.h"
#include "quorvel/journal/journal.h"
#include "tests/support/support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An unlimited game of seed 1: one right answer, three wrong, the score
// entered as ADA, the table shown.
const char* const unlimited = "\"4\" \"19\" Enter \"9999\" Enter \"9999\" Enter \"9999\" Enter \"ADA\" Enter "
                              "shot:scores Esc Esc";

std::string firstline(const std::string& s) { return s.substr(0, s.find('\n')); }

// Every program runs with a home of its own in a scratch directory, and
// zindrako runs the replay program in place of the window game.
class door : public testing::Test {
  protected:
    std::string dir, home;
    std::map<std::string, std::string> saved;
    void SetUp() override
    {
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR", "ZINDRAKO_PROGRAM"})
            saved[v] = std::getenv(v) ? std::getenv(v) : "";
        dir = gamedir();
        home = dir + "/home";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
        setenv("ZINDRAKO_PROGRAM", QUORVEL_BIN_DIR "/quorvel-replay", 1);
        unsetenv("ZINDRAKO_DATA");
        unsetenv("DISPLAY");
        mkdir((dir + "/tmp").c_str(), 0700);
        keepprivate(home + "/data");
    }
    void TearDown() override
    {
        keepprivate("");
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR", "ZINDRAKO_PROGRAM"})
            if (const char* was = saved[v].empty() ? nullptr : saved[v].c_str())
                setenv(v, was, 1);
            else
                unsetenv(v);
        if (!HasFailure())
            std::filesystem::remove_all(dir);
    }
    std::string data() const { return home + "/data/zindrako"; }
};

}  // namespace

// The same reader for every program: what each says to a line it does not
// take, in one line naming the program and what is wanted, then the usage
// and status 2, before anything is made or said of the data directory.
TEST_F(door, everyProgramAnswersItsCommandLineAlike)
{
    struct run {
        const char* program;
        std::vector<std::string> args;
        int status;
        std::string first;  // the first line of stderr, or of stdout with status 0
    };
    const std::string cwd = dir;
    const run runs[] = {
        {"zindrako", {"--scaling", "blurry"}, 2, "zindrako: --scaling takes smooth, sharp or nearest, not blurry"},
        {"quorvel", {"--scaling", "blurry"}, 2, "quorvel: --scaling takes smooth, sharp or nearest, not blurry"},
        {"zindrako", {"replay", "--bogus"}, 2, "zindrako: unknown option --bogus"},
        {"quorvel-replay", {"--bogus"}, 2, "quorvel-replay: unknown option --bogus"},
        {"zindrako", {"stats", "--fast"}, 2, "zindrako: unknown option --fast"},
        {"quorvel-stats", {"--fast"}, 2, "quorvel-stats: unknown option --fast"},
        {"zindrako",
         {"--fullscreen", "draw"},
         2,
         "zindrako: unknown command draw: the commands are drill, challenge, replay, stats, class and serve, with "
         "options before or after them"},
        {"zindrako",
         {"drill", "extra"},
         2,
         "zindrako: unexpected argument extra: a command (drill, challenge, replay, stats, class, serve) comes before "
         "it"},
        {"zindrako", {"serve", "--port", "65536"}, 2, "zindrako: --port takes a port, 0 to 65535, not 65536"},
        {"zindrako", {"serve", "--cert", "c.pem"}, 2, "zindrako: --cert and --key go together: HTTPS needs both"},
        {"zindrako",
         {"drill", "--bind", "::1"},
         2,
         "zindrako: --bind is no option of zindrako drill: it is one of zindrako serve"},
        {"quorvel", {"extra"}, 2, "quorvel: unexpected argument extra"},
        {"zindrako",
         {"--fullscreen", "drill", "--seed", "1"},
         2,
         "zindrako: --seed is no option of zindrako drill: it is one of zindrako replay"},
        {"zindrako",
         {"stats", "--window"},
         2,
         "zindrako: --window is no option of zindrako stats: it is one of zindrako, zindrako drill and zindrako "
         "challenge"},
        {"quorvel-stats", {"--record", "x"}, 2, "quorvel-stats: --record is no option of quorvel-stats"},
        {"quorvel", {"--seed", "5"}, 2, "quorvel: --seed is no option of quorvel"},
        {"zindrako", {"--data"}, 2, "zindrako: --data needs a directory"},
        {"zindrako", {"--data="}, 2, "zindrako: --data takes a directory, not nothing"},
        {"quorvel", {"--record"}, 2, "quorvel: --record needs a file name"},
        {"zindrako", {"--window=yes"}, 2, "zindrako: --window takes no value"},
        {"quorvel-replay",
         {"--seed", "4294967296"},
         2,
         "quorvel-replay: --seed takes a whole number from 0 to 4294967295, not 4294967296"},
        {"zindrako", {"replay", "--seed=-1"}, 2, "zindrako: --seed takes a whole number from 0 to 4294967295, not -1"},
        {"quorvel-replay",
         {"--date", "2026-13-01"},
         2,
         "quorvel-replay: --date takes a date, YYYY-MM-DD, not 2026-13-01"},
        {"quorvel-stats",
         {"class", "--date", "2026-03-00"},
         2,
         "quorvel-stats: --date takes a date, YYYY-MM-DD, not 2026-03-00"},
        {"zindrako", {"class", "--date=2026-02-31"}, 2, "zindrako: --date takes a date, YYYY-MM-DD, not 2026-02-31"},
        {"quorvel-replay",
         {"--date", "2026-00-05"},
         2,
         "quorvel-replay: --date takes a date, YYYY-MM-DD, not 2026-00-05"},
        {"quorvel-replay", {"a", "b"}, 2, "quorvel-replay: one script only, not b too"},
        {"zindrako", {"--time", "x11"}, 2, "zindrako: --time takes x2 to x10 (or x1), not x11"},
        {"quorvel-replay", {"--time=10"}, 2, "quorvel-replay: --time takes x2 to x10 (or x1), not 10"},
        {"quorvel", {"--time", "untimed"}, 2, "quorvel: --time takes x2 to x10 (or x1), not untimed"},
        {"zindrako",
         {"drill", "--untimed", "--time", "x3"},
         2,
         "zindrako: --untimed and --time set one clock: give one of them once"},
        {"quorvel-replay",
         {"--palette", "bright"},
         2,
         "quorvel-replay: --palette takes standard or contrast, not bright"},
        {"zindrako",
         {"stats", "--untimed"},
         2,
         "zindrako: --untimed is no option of zindrako stats: it is one of "
         "zindrako, zindrako drill, zindrako challenge and zindrako replay"},
        {"zindrako",
         {"replay", "--drill", "--challenge"},
         2,
         "zindrako: --challenge and --drill are two ways of play: give one"},
        {"quorvel-stats",
         {"--csv", "tables", "--last"},
         2,
         "quorvel-stats: --csv writes CSV alone: leave out --last and --plot"},
        {"quorvel-stats", {"class", "--csv", "tables"}, 2, "quorvel-stats: unexpected argument tables"},
        {"quorvel-stats",
         {"--last", "class"},
         2,
         "quorvel-stats: --last is no option of quorvel-stats class: it is one of quorvel-stats"},
        {"zindrako",
         {"class", "--csv", "--html", "x"},
         2,
         "zindrako: --csv and --html are two forms of the report: give one"},
        {"zindrako",
         {"stats", "--plot", "x.png", "--csv", "journal"},
         2,
         "zindrako: --csv writes CSV alone: leave out --last and --plot"},
        {"zindrako",
         {"class", "--last"},
         2,
         "zindrako: --last is no option of zindrako class: it is one of zindrako stats"},
        {"zindrako", {"replay", "missing"}, 2, "zindrako: cannot read " + cwd + "/missing: No such file or directory"},
        {"zindrako",
         {"drill", "--lesson", "nosuch.txt"},
         2,
         "zindrako: cannot read " + cwd + "/nosuch.txt: No such file or directory"},
        {"zindrako",
         {"replay", "--lesson", "nosuch.txt"},
         2,
         "zindrako: cannot read " + cwd + "/nosuch.txt: No such file or directory"},
        {"zindrako",
         {"--record", "/no/such/folder/x"},
         2,
         "zindrako: --record /no/such/folder/x: cannot write it: No such file or directory"},
        {"zindrako",
         {"challenge", "--record", "QUORFONT.BMP/x"},
         2,
         "zindrako: --record " + cwd + "/QUORFONT.BMP/x: cannot write it: " + cwd + "/QUORFONT.BMP is not a directory"},
        {"zindrako", {"--record", "."}, 2, "zindrako: --record " + cwd + ": cannot write it: it is a directory"},
        {"zindrako",
         {"replay", "--said", "/no/such/folder/said.txt"},
         2,
         "zindrako: --said /no/such/folder/said.txt: cannot write it: No such file or directory"},
        {"zindrako",
         {"--help"},
         0,
         "usage: zindrako [OPTION...] [drill | challenge | replay | stats | class | serve] [OPTION...]   (zindrako "
         "--help)"},
        {"quorvel-stats", {"-h"}, 0, "usage: quorvel-stats [OPTION...] [class] [OPTION...]   (quorvel-stats --help)"},
        {"zindrako", {"stats", "--version"}, 0, "zindrako (ZINDRAKO) " ZINDRAKO_VERSION},
        {"quorvel-replay", {"--version"}, 0, "quorvel-replay (ZINDRAKO) " ZINDRAKO_VERSION},
        // Taken, but not to be used: status 1 and why.
        {"quorvel",
         {"--data", "/no/such/folder"},
         1,
         "quorvel: cannot use the data directory /no/such/folder: No such file or directory"},
        {"quorvel-replay",
         {"--shots", "nosuchdir"},
         1,
         "quorvel-replay: cannot write screenshots to " + cwd + "/nosuchdir: No such file or directory"},
        {"quorvel-replay",
         {"--shots", "QUORFONT.BMP"},
         1,
         "quorvel-replay: cannot write screenshots to " + cwd + "/QUORFONT.BMP: not a directory"},
        {"quorvel", {"--record", "/no/such/folder/x"}, 1, ""},
    };
    for (const run& r : runs) {
        std::string line = r.program;
        for (const std::string& a : r.args)
            line += " " + a;
        SCOPED_TRACE(line);
        if (std::string(r.program) == "quorvel" && !exists(QUORVEL_BIN_DIR "/quorvel"))
            continue;
        const runresult got = runbin(dir, r.program, "Esc", r.args);
        EXPECT_EQ(got.status, r.status);
        EXPECT_EQ(firstline(r.status == 0 ? got.out : got.err), r.first) << got.err;
        if (r.first.empty()) {  // said on standard output, as the game's start-up failures are
            EXPECT_EQ(firstline(got.out),
                      "quorvel: Cannot write the recording /no/such/folder/x: No such file or directory");
        }
        if (r.status == 2) {
            EXPECT_EQ(got.err.find("\nusage: "), firstline(got.err).size()) << "the usage follows:\n" << got.err;
        }
        for (const char* said : {"high scores", "practising", "replaying", "challenge;"})
            EXPECT_EQ(got.err.find(said), std::string::npos) << got.err;
        EXPECT_FALSE(exists(home)) << "nothing is made for a line refused";
    }
}

// A date is a day the month has: the last day of each month, leap years by
// the four, hundred and four hundred rule, and a day past the end refused.
TEST(doordate, takesOnlyTheDaysTheMonthHas)
{
    const struct {
        const char* date;
        bool taken;
    } cases[] = {
        {"2026-01-31", true},  {"2026-02-28", true},  {"2026-02-29", false}, {"2026-02-31", false},
        {"2026-03-31", true},  {"2026-04-30", true},  {"2026-04-31", false}, {"2026-06-31", false},
        {"2026-09-31", false}, {"2026-11-31", false}, {"2026-12-31", true},  {"2026-12-32", false},
        {"2028-02-29", true},  {"2028-02-30", false}, {"2027-02-29", false}, {"2100-02-29", false},
        {"2000-02-29", true},  {"1000-02-29", false}, {"9996-02-29", true},  {"2026-03-00", false},
    };
    for (const auto& c : cases) {
        int16_t y = 0;
        uint8_t m = 0, d = 0;
        EXPECT_EQ(door_date(c.date, &y, &m, &d), c.taken) << c.date;
        if (c.taken) {
            char back[16];
            std::snprintf(back, sizeof back, "%04d-%02d-%02d", y, m, d);
            EXPECT_STREQ(back, c.date);
        }
    }
}

// The options in any order, zindrako's before and after its command: each
// order plays the same game in the same folder.
TEST_F(door, takesTheOptionsInAnyOrder)
{
    const std::vector<std::string> orders[] = {
        {"--data", "class", "replay", "--seed", "1", "--shots", "shots"},
        {"replay", "--shots", "shots", "--data=class", "--seed=1"},
        {"--seed", "1", "--shots", "shots", "replay", "--data", "class"},
    };
    mkdir((dir + "/shots").c_str(), 0755);
    std::vector<uint8_t> first;
    for (const auto& args : orders) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        std::filesystem::remove_all(dir + "/class");
        const runresult r = runbin(dir, "zindrako", unlimited, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "zindrako: replaying in the data directory " + dir + "/class\n");
        const std::vector<uint8_t> shot = readfile(dir + "/shots/scores.png");
        ASSERT_FALSE(shot.empty());
        if (first.empty())
            first = shot;
        EXPECT_EQ(shot, first);
    }
    // The game programs the same: --data before or after the rest, the
    // font pair read where --fonts says (from where the program started).
    for (const auto& args :
         {std::vector<std::string>{"--data", "class", "--fonts", ".", "--seed", "1", "--shots", "shots"},
          std::vector<std::string>{"--shots", "shots", "--seed", "1", "--fonts", ".", "--data", "class"}}) {
        std::filesystem::remove_all(dir + "/class");
        mkdir((dir + "/class").c_str(), 0755);
        const runresult r = runbin(dir, "quorvel-replay", unlimited, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readfile(dir + "/shots/scores.png"), first);
    }
}

// zindrako hands the game its clock, and tells that such a game keeps no
// score: none is made.
TEST_F(door, zindrakoPlaysAnUntimedGameWithoutTheScoreFile)
{
    const runresult r = runbin(
        dir, "zindrako", "\"4\" \"19\" Enter \"9999\" Enter \"9999\" Enter \"9999\" Enter Enter Esc", {"--untimed"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "zindrako: a game without the clock keeps no high score; the answers go to the journal " + data() +
                         "/QUORVEL.CSV\n");
    EXPECT_EQ(names(data()), (std::vector<std::string>{"QUORVEL.CSV"}));
    jbook b;
    ASSERT_EQ(jload((data() + "/QUORVEL.CSV").c_str(), b), 0);
    ASSERT_FALSE(b.lines.empty());
    EXPECT_EQ(b.lines[0].mode, "4 untimed");
}

// zindrako plays in its data directory, which it makes; the font pair is
// read where it is installed and never copied there. The replay plays in a
// scratch copy of it, and says where: the player's files stay as they were.
TEST_F(door, theReplayLeavesTheDataDirectoryAsItWas)
{
    // A first game through zindrako makes the data directory, with a
    // journal and a score file, and nothing else.
    const std::string game = unlimited;
    runresult r = runbin(dir, "zindrako", game);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "zindrako: high scores are kept in " + data() + "/QUORVEL.HSC\n");
    EXPECT_EQ(names(data()),
              (std::vector<std::string>{"QUORVEL.CSV", "QUORVEL.HSC", "QUORVEL.HSC.lock", "scores.png"}));
    const std::vector<uint8_t> scores = readfile(data() + "/QUORVEL.HSC"), journal = readfile(data() + "/QUORVEL.CSV");

    // The same game replayed: a second score and more journal lines, in
    // the scratch copy only.
    r = runbin(dir, "zindrako", game, {"replay", "--seed", "1", "--keep"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string said = "zindrako: replaying in " + dir + "/tmp/zindrako-replay.";
    ASSERT_EQ(r.err.rfind(said, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const std::string copy = r.err.substr(23, r.err.find(',') - 23);
    EXPECT_EQ(r.err.substr(r.err.find(',')),
              ", a scratch copy of the data directory " + data() + ", kept at the end\n");
    EXPECT_EQ(readfile(data() + "/QUORVEL.HSC"), scores);
    EXPECT_EQ(readfile(data() + "/QUORVEL.CSV"), journal);
    EXPECT_EQ(names(data()),
              (std::vector<std::string>{"QUORVEL.CSV", "QUORVEL.HSC", "QUORVEL.HSC.lock", "scores.png"}));
    EXPECT_NE(readfile(copy + "/QUORVEL.HSC"), scores);
    EXPECT_GT(readfile(copy + "/QUORVEL.CSV").size(), journal.size());

    // Nor does a replay read or make the player's outbox: an entry that
    // waits there stays, untold; a missing one stays missing.
    const std::string box = home + "/data/zindrako.outbox";
    ASSERT_TRUE(exists(box)) << "the game's start makes it";
    for (const bool waits : {true, false}) {
        SCOPED_TRACE(waits);
        std::filesystem::remove(box);
        std::vector<uint8_t> entry(44, 0);
        entry[1] = 'B';
        entry[36] = 1;  // a score of 1 in the first table
        if (waits) {
            ASSERT_EQ(pf_outboxput((data() + "/QUORVEL.HSC").c_str(), entry.data(), 44), 0);
        }
        const std::vector<uint8_t> before = waits ? readfile(box) : std::vector<uint8_t>{};
        r = runbin(dir, "zindrako", game, {"replay", "--seed", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(exists(box), waits);
        if (waits) {
            EXPECT_EQ(readfile(box), before);
        }
    }
}

// A lesson named without a folder and missing here is one of the example
// lessons, which lie beside zindrako in the build tree as they do beside
// the installed fonts: the README's examples work from a checkout; one
// that is here comes first.
TEST_F(door, aLessonNamedWithoutAFolderIsFoundAmongTheExampleLessons)
{
    runresult r = runbin(dir, "zindrako", "Esc Enter", {"replay", "--lesson", "tables-6-9.txt", "--said", "said.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> said = readfile(dir + "/said.txt");
    const std::string text(said.begin(), said.end());
    EXPECT_EQ(text.rfind("Problem 1, Lesson:\n", 0), 0u) << text;
    EXPECT_NE(text.find("Right answers: 0 of 0\n"), std::string::npos) << text;

    writefile(dir + "/tables-6-9.txt", std::string("+ 1 1\n"));
    r = runbin(dir, "zindrako", "Esc Enter", {"replay", "--lesson", "tables-6-9.txt", "--said", "said.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> mine = readfile(dir + "/said.txt");
    EXPECT_NE(std::string(mine.begin(), mine.end()).find("\n1 + 1\n"), std::string::npos);
}

// A replay refused before it starts (a bad lesson, a bad script, a lesson
// that cannot be read) leaves no scratch copy behind, and says which file
// is at fault in a line naming the program.
TEST_F(door, aRefusedReplayLeavesNoScratchCopy)
{
    writefile(dir + "/bad.txt", std::string("# tables\nx 6-9 ten\n"));
    writefile(dir + "/bad.script", std::string("\"4\" Frobnicate\n"));
    ASSERT_EQ(runbin(dir, "zindrako", "Esc").status, 0);
    struct run {
        std::vector<std::string> args;
        std::string said;  // the first line of the refusal
    };
    const run runs[] = {
        {{"replay", "--lesson", "bad.txt"},
         "zindrako replay: " + dir + "/bad.txt:2: 'ten' is not a number or a range such as 2-9"},
        {{"replay", "bad.script"}, ""},
        {{"replay", "--lesson", "nosuch.txt"},
         "zindrako: cannot read " + dir + "/nosuch.txt: No such file or directory"},
    };
    for (const run& r : runs) {
        SCOPED_TRACE(r.args.back());
        const runresult got = runbin(dir, "zindrako", "Esc", r.args);
        EXPECT_EQ(got.status, 2) << got.err;
        if (!r.said.empty()) {
            EXPECT_NE(got.err.find(r.said + "\n"), std::string::npos) << got.err;
        }
        EXPECT_EQ(names(dir + "/tmp"), std::vector<std::string>{}) << got.err;
    }
    // A replay that ran removes its copy at the end, as its line says, and
    // keeps it when asked to; quorvel-replay, which makes none, takes no
    // --keep.
    runresult ran = runbin(dir, "zindrako", "Esc", {"replay"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find(", removed at the end (--keep keeps it)\n"), std::string::npos) << ran.err;
    EXPECT_EQ(names(dir + "/tmp"), std::vector<std::string>{}) << ran.err;
    ran = runbin(dir, "zindrako", "Esc", {"--keep", "replay"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(names(dir + "/tmp").size(), 1u) << ran.err;
    ran = runbin(dir, "quorvel-replay", "Esc", {"--keep"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(firstline(ran.err), "quorvel-replay: --keep is no option of quorvel-replay") << ran.err;

    // A replay ended by a signal it does not catch (it holds at shot:held)
    // removes its copy too, and ends by that signal.
    std::filesystem::remove_all(dir + "/tmp");
    mkdir((dir + "/tmp").c_str(), 0700);
    writefile(dir + "/held.script", std::string("shot:held hold"));
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        const rlimit nocore = {0, 0};
        if (null < 0 || dup2(null, 0) < 0 || dup2(null, 2) < 0 || chdir(dir.c_str()) != 0 ||
            setrlimit(RLIMIT_CORE, &nocore) != 0)
            _exit(120);
        execl(QUORVEL_BIN_DIR "/zindrako", "zindrako", "replay", "--shots", dir.c_str(), "held.script", nullptr);
        _exit(121);
    }
    ASSERT_GT(pid, 0);
    for (int k = 0; k < 2000 && !exists(dir + "/held.png"); k++)
        usleep(5000);
    EXPECT_EQ(names(dir + "/tmp").size(), 1u);
    kill(pid, SIGQUIT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
    EXPECT_EQ(names(dir + "/tmp"), std::vector<std::string>{});
}

// What a pupil can leave in a class folder, a file of 3 GB, a journal grown
// huge, a longer score file, never fills the temporary folder: the copy
// holds the score file as the game reads it and the journal's last lines,
// nothing else; a copy that does not fit leaves nothing behind.
TEST_F(door, theScratchCopyHoldsOnlyWhatTheReplayReadsWithinBounds)
{
    const std::string d = data();
    std::filesystem::create_directories(d);
    std::vector<uint8_t> scores(70000);
    for (size_t k = 0; k < scores.size(); k++)
        scores[k] = uint8_t(k * 7);
    writefile(d + "/QUORVEL.HSC", scores);
    std::string lines = "time,game\r\n";
    for (int k = 0; lines.size() < 2000000; k++)
        lines += "line " + std::to_string(k) + "\r\n";
    // Lines, 100 MB of nothing, the same lines again.
    writefile(d + "/QUORVEL.CSV", lines);
    std::filesystem::resize_file(d + "/QUORVEL.CSV", 100 << 20);
    {
        std::ofstream(d + "/QUORVEL.CSV", std::ios::app | std::ios::binary) << lines;
    }
    writefile(d + "/film.bin", std::string("x"));
    std::filesystem::resize_file(d + "/film.bin", uintmax_t(3) << 30);

    // Each replay runs with a limit on the size of a file it writes (here
    // the temporary folder's size): a copy of the big file fails at once.
    auto limited = [&](rlim_t most, const std::vector<std::string>& args) {
        rlimit was;
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit small = was;
        small.rlim_cur = most;
        const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        const runresult r = runbin(dir, "zindrako", "Esc", args);
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, xfsz);
        return r;
    };
    const runresult r = limited(70 << 20, {"replay", "--keep"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(firstline(r.err), "zindrako: the scratch copy holds the last 64 MB of " + d + "/QUORVEL.CSV, of 101 MB");
    const std::vector<std::string> made = names(dir + "/tmp");
    ASSERT_EQ(made.size(), 1u);
    const std::string copy = dir + "/tmp/" + made[0];
    EXPECT_FALSE(exists(copy + "/film.bin"));
    EXPECT_EQ(readfile(copy + "/QUORVEL.HSC"), std::vector<uint8_t>(scores.begin(), scores.begin() + 60200));
    const std::vector<uint8_t> journal = readfile(copy + "/QUORVEL.CSV");
    EXPECT_EQ(std::string(journal.begin(), journal.end()), lines.substr(lines.find('\n') + 1))
        << "from the first whole line of the last 64 MB";
    std::filesystem::remove_all(copy);

    // A journal of nothing but a hole is left out.
    writefile(d + "/QUORVEL.CSV", std::string());
    std::filesystem::resize_file(d + "/QUORVEL.CSV", 100 << 20);
    const runresult hole = limited(70 << 20, {"replay"});
    ASSERT_EQ(hole.status, 0) << hole.err;
    EXPECT_EQ(firstline(hole.err),
              "zindrako: the scratch copy leaves out " + d + "/QUORVEL.CSV, of 100 MB: no line ends in its last 64 MB");
    writefile(d + "/QUORVEL.CSV", lines);

    // A temporary folder too small for the journal's 2 MB: status 1, the
    // file named, no copy left.
    const runresult full = limited(1 << 20, {"replay"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(firstline(full.err), "zindrako: cannot copy " + d + "/QUORVEL.CSV for the replay: File too large");
    EXPECT_EQ(names(dir + "/tmp"), std::vector<std::string>{});
}

// What is made in a folder a group shares (setgid, writable by its group)
// is the group's to write; the group's bits decide, not the owner's. The
// folders are root's (zindrako refuses root another user's) with another
// group.
TEST_F(door, whatIsMadeInASharedFolderIsTheGroups)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the folders to other ids";
    struct folder {
        unsigned mode;
        bool shared;
    };
    const folder folders[] = {{02070, true}, {02770, true}, {02700, false}, {00770, false}, {02750, false}};
    umask(022);
    for (const folder& f : folders) {
        SCOPED_TRACE(testing::Message() << std::oct << f.mode);
        const std::string d = dir + "/shared";
        std::filesystem::remove_all(d);
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
        ASSERT_EQ(chown(d.c_str(), 0, 4343), 0);
        ASSERT_EQ(chmod(d.c_str(), f.mode), 0);
        EXPECT_EQ(door_shared(f.mode), f.shared);
        // A score saved there by the game, and a data directory zindrako
        // makes inside it.
        const std::string hsc = d + "/QUORVEL.HSC";
        ASSERT_EQ(pf_replacefile(hsc.c_str(), "x", 1), 0);
        struct stat st;
        ASSERT_EQ(stat(hsc.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, f.shared ? 0664u : 0644u);
        const runresult r = runbin(dir, "zindrako", "Esc", {"--data", d + "/class"});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(stat((d + "/class").c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & 070) == 070, f.shared);
    }
}

// Root never plays in a folder that belongs to another user: zindrako
// refuses before it makes anything, and so do the game programs. The owner
// decides, not the group: a folder of root's with another group is root's.
TEST_F(door, onlyAnAbsoluteFolderIsThePlayersPrivateOne)
{
    // A relative XDG_DATA_HOME or HOME names a folder of wherever the
    // program happens to start (a class folder, say): it is no private
    // folder, for the data directory nor for the outbox.
    const struct {
        const char *xdg, *home, *folder;
    } cases[] = {
        {"/x/share", "/h", "/x/share"},
        {"x/share", "/h", "/h/.local/share"},
        {nullptr, "/h", "/h/.local/share"},
        {"", "/h", "/h/.local/share"},
        {nullptr, "h", ""},
        {"x/share", "h", ""},
        {"", "", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)"));
        for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", c.xdg}, std::pair{"HOME", c.home}})
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        EXPECT_EQ(door_privatefolder(), c.folder);
    }
    // zindrako started in a folder with both relative: no data directory,
    // and nothing made there.
    keepprivate("share");
    setenv("HOME", "home", 1);
    const std::string start = dir + "/start";
    ASSERT_EQ(mkdir(start.c_str(), 0700), 0);
    const runresult r = runbin(start, "zindrako", "Esc");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zindrako: no data directory: neither XDG_DATA_HOME nor HOME is set\n");
    EXPECT_EQ(names(start), std::vector<std::string>{});
}

TEST_F(door, rootPlaysOnlyInItsOwnFolders)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    struct folder {
        uid_t uid;
        gid_t gid;
        bool refused;
    };
    const folder folders[] = {{4242, 0, true}, {4242, 4343, true}, {0, 4343, false}};
    for (const folder& f : folders) {
        SCOPED_TRACE(testing::Message() << f.uid << ":" << f.gid);
        const std::string theirs = dir + "/theirs";
        std::filesystem::remove_all(theirs);
        ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
        ASSERT_EQ(chown(theirs.c_str(), f.uid, f.gid), 0);
        const std::string why = door_rootrefusal(theirs + "/not/yet");
        EXPECT_EQ(why.empty(), !f.refused) << why;
        if (f.refused) {
            EXPECT_EQ(why, "will not run as root in " + theirs +
                               "/not/yet, which belongs to user 4242; run it as that user");
        }

        // zindrako with that folder as HOME, and the replay program there.
        setenv("HOME", theirs.c_str(), 1);
        keepprivate(theirs + "/.local/share");
        runresult r = runbin(dir, "zindrako", "Esc");
        EXPECT_EQ(r.status, f.refused ? 1 : 0) << r.err;
        if (f.refused) {
            EXPECT_EQ(r.err, "zindrako: will not run as root in " + theirs +
                                 "/.local/share/zindrako, which belongs to user 4242; run it as that user\n");
            EXPECT_EQ(names(theirs), std::vector<std::string>{}) << "nothing made there";
            // Nor by a replay, through zindrako or run in a folder of
            // root's with its private data folder in theirs.
            r = runbin(dir, "zindrako", "Esc", {"replay"});
            EXPECT_EQ(r.status, 0) << r.err;
            r = runbin(dir, "quorvel-replay", "Esc");
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(names(theirs), std::vector<std::string>{}) << "nothing made there";
        }
        for (const char* f2 : {"QUORFONT.BMP", "QUORFONT.BMX"})
            std::filesystem::copy_file(dir + "/" + f2, theirs + "/" + f2,
                                       std::filesystem::copy_options::overwrite_existing);
        r = runbin(theirs, "quorvel-replay", "Esc");
        EXPECT_EQ(r.status, f.refused ? 1 : 0) << r.err;
        EXPECT_EQ(exists(theirs + "/QUORVEL.HSC"), false);
    }
}
