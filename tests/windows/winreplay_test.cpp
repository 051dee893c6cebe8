// The Windows replay under wine against the native replay: the same scripts
// give the same screenshots, score file, journal, output and status, byte
// for byte.
#include "tests/support/samereplay.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string exe = std::string(QUORVEL_WINDOWS_BIN) + "/quorvel-replay.exe";

// The Windows replay names the folder it plays in as wine shows it to
// Windows (Z:\tmp\...); in its messages those names are read back as the
// native ones for the comparison. The files it leaves are compared as they
// are.
std::string nativenames(std::string text, const std::string& dir)
{
    std::string win = "Z:" + dir;
    for (char& c : win)
        if (c == '/')
            c = '\\';
    for (size_t at = text.find(win); at != std::string::npos; at = text.find(win, at)) {
        text.replace(at, win.size(), dir);
        at += dir.size();
        for (; at < text.size() && text[at] != ' ' && text[at] != '\n' && text[at] != ':' && text[at] != '\''; at++)
            if (text[at] == '\\')
                text[at] = '/';
    }
    return text;
}

runresult winereplay(const std::string& dir, const std::string& script, const std::vector<std::string>& args)
{
    runresult r = shellreplay(dir, "sh '" + std::string(QUORVEL_SOURCE_DIR) + "/scripts/wine-run.sh' '" + exe + "'",
                              script, args);
    r.out = nativenames(r.out, dir);
    r.err = nativenames(r.err, dir);
    return r;
}

class winreplay : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!exists(exe))
            GTEST_SKIP() << "no Windows build: scripts/windows-build.sh makes " << exe;
    }
};

}  // namespace

TEST_F(winreplay, wholeGamesOfEveryModeGiveTheSameFiles) { samewholegames(winereplay); }

TEST_F(winreplay, screensStatusesAndRefusalsAreTheSame) { samescreensandrefusals(winereplay); }

// A link someone planted in a folder other users may write is written
// through by neither build: natively it is a symbolic link, and under wine
// the same link, which wine shows Windows as the file it leads to.
TEST_F(winreplay, aLinkPlantedInASharedFolderIsWrittenThroughByNeither)
{
    const std::string dir = gamedir(), victim = scratchdir() + "/victim";
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    writefile(victim, "someone's own file");
    ASSERT_EQ(symlink(victim.c_str(), (dir + "/said.txt").c_str()), 0);
    for (const auto& run : {replay, winereplay}) {
        const runresult r = run(dir, "Esc", {"--said", dir + "/said.txt"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("said.txt is a"), std::string::npos) << r.err;
        const std::vector<uint8_t> kept = readfile(victim);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "someone's own file");
    }
}
