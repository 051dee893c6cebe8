// The Windows replay under wine against the native replay: the same scripts
// give the same screenshots, score file, journal, output and status, byte
// for byte.
#include "tests/support/samereplay.h"

#include <gtest/gtest.h>

#include <string>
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
