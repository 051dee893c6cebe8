// The Windows replay under wine against the native replay: the same scripts
// give the same screenshots, score file, journal, output and status, byte
// for byte.
#include "tests/support/samereplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string exe = std::string(QUORVEL_WINDOWS_BIN) + "/quorvel-replay.exe";

runresult winereplay(const std::string& dir, const std::string& script, const std::vector<std::string>& args)
{
    return shellreplay(dir, "sh '" + std::string(QUORVEL_SOURCE_DIR) + "/scripts/wine-run.sh' '" + exe + "'", script,
                       args);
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
