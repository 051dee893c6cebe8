// zindrako on Windows runs its programs as children it waits for: their
// status is its own, and a replay's scratch copy in the temporary folder
// is gone once the replay ends, unless kept.
#include "platform/common/door.h"
#include "platform/win32/wide.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {
// The game of seed 1 without the clock: one right answer, three wrong, the
// score entered as ADA.
const char* const unlimited = "\"4\" \"19\" Enter \"9999\" Enter \"9999\" Enter \"9999\" Enter \"ADA\" Enter Esc Esc";

// The programs zindrako runs see TMP and ZINDRAKO_PROGRAM as set here.
struct environment {
    std::string tmp;
    environment(const std::string& dir) : tmp(dir + "/tmp")
    {
        CreateDirectoryW(pf_wide(tmp).c_str(), nullptr);
        SetEnvironmentVariableW(L"TMP", pf_wide(tmp).c_str());
        SetEnvironmentVariableW(L"ZINDRAKO_PROGRAM", pf_wide(QUORVEL_BIN_DIR "/quorvel-replay.exe").c_str());
        SetEnvironmentVariableW(L"ZINDRAKO_DATA", nullptr);
    }
    ~environment()
    {
        SetEnvironmentVariableW(L"TMP", nullptr);
        SetEnvironmentVariableW(L"ZINDRAKO_PROGRAM", nullptr);
    }
};
}  // namespace

TEST(winlauncher, theProgramsStatusIsTheLaunchersAndAReplaysScratchCopyGoes)
{
    const std::string dir = gamedir();
    const environment env(dir);
    keepprivate(dir + "/appdata");
    CreateDirectoryW(pf_wide(dir + "/appdata").c_str(), nullptr);

    // A game through zindrako: the data directory made, told, and played in.
    runresult r = runbin(dir, "zindrako", unlimited);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string told = "zindrako: high scores are kept in ";
    ASSERT_EQ(r.err.rfind(told, 0), 0u) << r.err;
    const std::string hsc = r.err.substr(told.size(), r.err.size() - told.size() - 1);
    const std::vector<uint8_t> scores = readfile(hsc);
    ASSERT_EQ(scores.size(), 60200u);

    // Its replay in a scratch copy in TMP, kept when asked; the player's
    // score file as it was.
    r = runbin(dir, "zindrako", unlimited, {"replay", "--seed", "1", "--keep"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("a scratch copy of the data directory"), std::string::npos) << r.err;
    EXPECT_EQ(readfile(hsc), scores);
    const std::vector<std::string> kept = names(env.tmp);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rfind("zindrako-replay.", 0), 0u);
    EXPECT_NE(readfile(env.tmp + "/" + kept[0] + "/QUORVEL.HSC"), scores);

    // Without --keep nothing more is left there, whatever the replay's
    // status: 3, the script used up before the game ended.
    r = runbin(dir, "zindrako", "\"4\"", {"replay", "--seed", "1"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("replay: script ended"), std::string::npos) << r.err;
    EXPECT_EQ(names(env.tmp), kept);

    // What it hands on reaches the program whole: a folder with spaces, an
    // apostrophe and letters of no code page (Windows allows no quote).
    const std::string shots = dir + "/Ünï 'cödé' ✓";
    ASSERT_TRUE(CreateDirectoryW(pf_wide(shots).c_str(), nullptr));
    r = runbin(dir, "zindrako", "shot:menu", {"replay", "--data", dir, "--shots", shots});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(door_there(shots + "/menu.png")) << r.err;
    keepprivate("");
}

TEST(winlauncher, aScratchCopyThatCannotBeMadeSaysWhyAsErrnoDoes)
{
    // A temporary folder that is not there: the system's "path not found"
    // told as the file layer tells it, not as an input/output error.
    const std::string dir = gamedir();
    const environment env(dir);
    keepprivate(dir + "/appdata");
    CreateDirectoryW(pf_wide(dir + "/appdata").c_str(), nullptr);
    SetEnvironmentVariableW(L"TMP", pf_wide(dir + "/gone/tmp").c_str());
    const runresult r = runbin(dir, "zindrako", unlimited, {"replay", "--seed", "1"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot make a scratch directory for the replay: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": No such file or directory"), std::string::npos) << r.err;
    keepprivate("");
}

TEST(winlauncher, theStatsNameTheJournalByTheDataDirectorysOwnSeparator)
{
    // The data directory under APPDATA, as Windows gives it (backslashes):
    // the journal's name in it takes the same separator, and no other.
    const std::string dir = gamedir();
    const environment env(dir);
    std::string appdata = dir + "/appdata";
    for (char& c : appdata)
        if (c == '/')
            c = '\\';
    keepprivate(appdata);
    CreateDirectoryW(pf_wide(appdata).c_str(), nullptr);
    const runresult r = runbin(dir, "zindrako", "", {"stats"});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string told = "zindrako stats: no journal ";
    ASSERT_EQ(r.err.rfind(told, 0), 0u) << r.err;
    const std::string journal = r.err.substr(told.size(), r.err.find(':', told.size() + 2) - told.size());
    EXPECT_NE(journal.find("\\QUORVEL.CSV"), std::string::npos) << r.err;
    EXPECT_EQ(journal.find('/'), std::string::npos) << r.err;
    keepprivate("");
}
