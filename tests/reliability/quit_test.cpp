// The program asked to end from outside at the name prompt, by the window
// closing (the replay's Close) or by SIGTERM, SIGINT or SIGHUP: the entry is
// stored with the name typed so far and saved, and the program ends with
// status 0. Outside the prompt such a request ends the program cleanly.
#include "tests/reliability/reliability.h"
#include "tests/support/support.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace {
const std::vector<std::string> args = {"--seed", "5", "--date", "2001-03-05"};

// Table 0 full of negative scores, so that a game of wrong answers (0
// points) enters the table at place 1.
std::vector<uint8_t> negatives()
{
    std::vector<uint8_t> img(hsize, 0);
    for (int p = 0; p < 200; p++) {
        const size_t o = size_t(p * 43);
        img[o] = 'n';
        const uint32_t s = uint32_t(-1000 - p);
        img[o + 32] = uint8_t(s >> 24), img[o + 33] = uint8_t(s >> 16), img[o + 34] = uint8_t(s >> 8),
                img[o + 35] = uint8_t(s);
    }
    return img;
}

// An easy game of sixteen empty answers, which ends at the name prompt.
std::string toprompt()
{
    std::string s = "\"1\" ";
    for (int p = 0; p < 16; p++)
        s += "Enter ";
    return s;
}

std::string nameat(const std::vector<uint8_t>& file, int place)
{
    std::string n;
    for (int k = 0; k < 32 && file.size() == size_t(hsize) && file[size_t(place * 43 + k)]; k++)
        n += char(file[size_t(place * 43 + k)]);
    return n;
}

// Runs the script, which ends in `hold` after shot:held, and sends the
// signal once the program holds there. The status, or -1.
int signalled(const std::string& dir, const std::string& script, int sig)
{
    const std::string where = scratchdir(), file = where + "/script";
    writefile(file, script);
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--shots", where});
    const pid_t pid = startreplay(dir, file, a);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!exists(where + "/held.png") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, sig);
    return waitreplay(pid, 20000);
}
}  // namespace

TEST(quit, atTheNamePromptTheEntryIsSavedWithTheNameSoFar)
{
    struct {
        const char* how;
        int sig;  // 0: the window closes
        const char* typed;
        const char* stored;
    } cases[] = {
        {"Close", 0, "\"Ann\"", "Ann"},       {"Close", 0, "", "(anonymous)"},
        {"SIGTERM", SIGTERM, "\"Bo\"", "Bo"}, {"SIGTERM", SIGTERM, "\"x\" Backspace", "(anonymous)"},
        {"SIGINT", SIGINT, "\"Cy\"", "Cy"},   {"SIGINT", SIGINT, "", "(anonymous)"},
        {"SIGHUP", SIGHUP, "\"Di\"", "Di"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " after " + c.typed);
        const std::string dir = gamedir();
        writefile(dir + "/QUORVEL.HSC", negatives());
        const std::string keys = toprompt() + c.typed;
        int status;
        if (c.sig == 0) {
            const childresult r = runreplay(dir, keys + " Close", args);
            status = r.status;
            EXPECT_EQ(r.out, "");
        } else {
            status = signalled(dir, keys + " shot:held hold", c.sig);
        }
        EXPECT_EQ(status, 0);
        const std::vector<uint8_t> file = readfile(dir + "/QUORVEL.HSC");
        EXPECT_EQ(checkscores(file), "");
        EXPECT_EQ(nameat(file, 0), c.stored);
        EXPECT_EQ(nameat(file, 1), "n") << "the entry that was first moves down";
    }
}

TEST(quit, elsewhereTheProgramEndsAtOnceWithStatusZero)
{
    // At the menu, and in a game: nothing is saved, nothing is left.
    for (const std::string& keys : {std::string(), std::string("\"1\" \"12\"")}) {
        for (int sig : {0, SIGTERM, SIGINT}) {
            SCOPED_TRACE(keys + " " + std::to_string(sig));
            const std::string dir = gamedir();
            writefile(dir + "/QUORVEL.HSC", negatives());
            const int status = sig == 0 ? runreplay(dir, keys + " Close Enter", args).status
                                        : signalled(dir, keys + " shot:held hold Enter", sig);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), negatives());
        }
    }
}

TEST(quit, aCopyThatLoadedEarlyAndSavesLateKeepsTheOthersEntry)
{
    // The early copy waits at its name prompt while a later one plays,
    // saves and ends; then the early one is ended by a signal.
    const std::string dir = gamedir(), where = scratchdir(), file = where + "/script";
    writefile(dir + "/QUORVEL.HSC", negatives());
    writefile(file, toprompt() + "\"Early\" shot:held hold");
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--shots", where});
    const pid_t early = startreplay(dir, file, a);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!exists(where + "/held.png") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const childresult late = runreplay(dir, toprompt() + "\"Late\" Enter Esc Esc", args);
    EXPECT_EQ(late.status, 0) << late.out;
    kill(early, SIGTERM);
    EXPECT_EQ(waitreplay(early, 20000), 0);
    const std::vector<uint8_t> saved = readfile(dir + "/QUORVEL.HSC");
    EXPECT_EQ(checkscores(saved), "");
    EXPECT_EQ(nameat(saved, 0), "Late");
    EXPECT_EQ(nameat(saved, 1), "Early") << "an equal score saved later comes below";
    EXPECT_EQ(nameat(saved, 2), "n");
}

TEST(quit, aSignalThePlayerStartedTheGameToIgnoreIsIgnored)
{
    // Started with SIGHUP ignored (nohup): a hang-up leaves the game at
    // its prompt; SIGTERM then ends it as ever.
    const std::string dir = gamedir(), where = scratchdir(), file = where + "/script";
    writefile(dir + "/QUORVEL.HSC", negatives());
    writefile(file, toprompt() + "\"Di\" shot:held hold");
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--shots", where});
    const pid_t pid = startreplay(dir, file, a, "", [] { std::signal(SIGHUP, SIG_IGN); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!exists(where + "/held.png") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int st;
    EXPECT_EQ(waitpid(pid, &st, WNOHANG), 0) << "ended by the hang-up";
    kill(pid, SIGTERM);
    EXPECT_EQ(waitreplay(pid, 20000), 0);
    EXPECT_EQ(nameat(readfile(dir + "/QUORVEL.HSC"), 0), "Di");
}

TEST(quit, aClassLoggingOutAtOnceKeepsEveryEntry)
{
    // 32 copies at the name prompt, with no private folder to keep an
    // outbox in, all ended by SIGTERM while the lock is busy for a moment:
    // each waits its turn and saves.
    const int copies = 32;
    const std::string dir = gamedir();
    writefile(dir + "/QUORVEL.HSC", negatives());
    struct copy {
        std::string where, out;
        pid_t pid;
    };
    std::vector<copy> run;
    for (int k = 0; k < copies; k++) {
        copy c{scratchdir(), "", 0};
        c.out = c.where + "/out";
        writefile(c.where + "/script", toprompt() + "\"c" + std::to_string(k) + "\" shot:held hold");
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--shots", c.where});
        c.pid = startreplay(dir, c.where + "/script", a, c.out, [] {
            unsetenv("XDG_DATA_HOME");
            unsetenv("HOME");
        });
        run.push_back(c);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const copy& c : run)
        while (!exists(c.where + "/held.png") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const pid_t holder = holdlock(dir + "/QUORVEL.HSC.lock");
    ASSERT_GT(holder, 0);
    for (const copy& c : run)
        kill(c.pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    release(holder);
    int told = 0;
    for (const copy& c : run) {
        EXPECT_EQ(waitreplay(c.pid, 30000), 0);
        const std::vector<uint8_t> said = readfile(c.out);
        told += !said.empty();
    }
    EXPECT_EQ(told, 0) << "copies told of a lost entry";
    const std::vector<uint8_t> saved = readfile(dir + "/QUORVEL.HSC");
    EXPECT_EQ(checkscores(saved), "");
    int kept = 0;
    for (int p = 0; p < copies; p++)
        kept += nameat(saved, p).rfind("c", 0) == 0;
    EXPECT_EQ(kept, copies);
    EXPECT_EQ(nameat(saved, copies), "n");
}

TEST(quit, aLockHeldForEverLeavesEveryCopysEntryWaiting)
{
    // 96 copies ended at the name prompt while another holds the lock and
    // never lets go: every entry waits in the one outbox, none is lost, and
    // the start after the lock is let go saves them all.
    const int copies = 96;
    const std::string dir = gamedir(), home = scratchdir();
    writefile(dir + "/QUORVEL.HSC", negatives());
    const pid_t holder = holdlock(dir + "/QUORVEL.HSC.lock");
    ASSERT_GT(holder, 0);
    keepprivate(home);
    std::vector<std::pair<std::string, pid_t>> run;
    for (int k = 0; k < copies; k++) {
        const std::string where = scratchdir();
        writefile(where + "/script", toprompt() + "\"c" + std::to_string(k) + "\" shot:held hold");
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--shots", where});
        run.emplace_back(where, startreplay(dir, where + "/script", a, where + "/out"));
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const auto& c : run)
        while (!exists(c.first + "/held.png") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (const auto& c : run)
        kill(c.second, SIGTERM);
    int lost = 0;
    for (const auto& c : run) {
        EXPECT_EQ(waitreplay(c.second, 60000), 0);
        const std::vector<uint8_t> said = readfile(c.first + "/out");
        lost += std::string(said.begin(), said.end()).find("lost") != std::string::npos;
    }
    release(holder);
    EXPECT_EQ(lost, 0) << "copies told of a lost entry";
    EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), negatives());
    const childresult next = runreplay(dir, "Esc", args);
    keepprivate("");
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.out, "");
    const std::vector<uint8_t> saved = readfile(dir + "/QUORVEL.HSC");
    int kept = 0;
    for (int p = 0; p < copies; p++)
        kept += nameat(saved, p).rfind("c", 0) == 0;
    EXPECT_EQ(kept, copies);
}
