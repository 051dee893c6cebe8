// The score file survives the program being killed at any moment: after a
// SIGKILL it is absent or byte for byte one of the files the saves before
// it made complete, never short or mixed, and whatever temporary file the
// kill left behind does not stop the next start or the next save.
#include "tests/reliability/reliability.h"
#include "tests/support/support.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {
const uint32_t seed = 7;
const int games = 12;

int waits(int g, int p)
{
    return (g * 7 + p * 3) % 11;  // scores differ from game to game
}

// How many kills: QUORVEL_KILLS in the environment, else a CI-sized few.
int killcount()
{
    const char* v = std::getenv("QUORVEL_KILLS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 40;
}
}  // namespace

TEST(crash, killedAnywhereTheFileIsAlwaysOneOfTheSavedOnes)
{
    const std::string script = rightgames(seed, games, waits);
    const std::vector<std::string> args = {"--seed", std::to_string(seed), "--date", "2001-03-05"};

    // The file after each number of games: what a save can leave behind.
    std::vector<std::vector<uint8_t>> states;
    double fullms = 0;
    for (int k = 1; k <= games; k++) {
        std::string dir = gamedir();
        auto t0 = std::chrono::steady_clock::now();
        childresult r = runreplay(dir, rightgames(seed, k, waits), args);
        fullms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_EQ(r.status, 0) << r.out;
        states.push_back(readfile(dir + "/QUORVEL.HSC"));
        ASSERT_EQ(checkscores(states.back()), "");
        ASSERT_EQ(filled(states.back(), 0), k);
    }

    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> when(0, fullms * 1.1);
    const std::string scriptdir = scratchdir(), scriptfile = scriptdir + "/script";
    writefile(scriptfile, script);
    const std::string onemore = rightgames(seed, 1, waits);

    int kills = killcount(), midsave = 0, complete = 0;
    for (int n = 0; n < kills; n++) {
        std::string dir = gamedir();
        pid_t pid = startreplay(dir, scriptfile, args);
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(when(rng)));
        kill(pid, SIGKILL);
        int st = waitreplay(pid, 20000);
        ASSERT_TRUE(st == 128 + SIGKILL || st == 0) << st;
        complete += st == 0;

        // Old or new, whole.
        int saved = 0;
        if (exists(dir + "/QUORVEL.HSC")) {
            std::vector<uint8_t> now = readfile(dir + "/QUORVEL.HSC");
            while (saved < games && now != states[size_t(saved)])
                saved++;
            ASSERT_LT(saved, games) << "kill " << n << ": a file no save made: " << checkscores(now);
            saved++;
        }
        // The journal, and a kill while it was being made, leave names of
        // their own; this test is about the score file.
        bool temporary = false;
        for (const std::string& name : names(dir)) {
            if (name.rfind("QUORVEL.CSV", 0) == 0)
                continue;
            temporary |= name.rfind("QUORVEL.HSC.tmp", 0) == 0;
            ASSERT_TRUE(name == "QUORFONT.BMP" || name == "QUORFONT.BMX" || name == "QUORVEL.HSC" ||
                        name == "QUORVEL.HSC.lock" || name.rfind("QUORVEL.HSC.tmp", 0) == 0)
                << name;
        }
        midsave += temporary;

        // The next start does not mind what was left, nor does its save.
        std::vector<uint8_t> before = readfile(dir + "/QUORVEL.HSC");
        childresult again = runreplay(dir, "Esc", args);
        ASSERT_EQ(again.status, 0) << again.out;
        ASSERT_EQ(again.out, "");
        ASSERT_EQ(readfile(dir + "/QUORVEL.HSC"), before);
        again = runreplay(dir, onemore, args);
        ASSERT_EQ(again.status, 0) << again.out;
        std::vector<uint8_t> after = readfile(dir + "/QUORVEL.HSC");
        ASSERT_EQ(checkscores(after), "");
        ASSERT_EQ(filled(after, 0), saved + 1);
    }
    std::printf("%d kills: %d left a temporary file (killed while saving), %d came too late\n", kills, midsave,
                complete);
    RecordProperty("kills", kills);
    RecordProperty("killedwhilesaving", midsave);
}
