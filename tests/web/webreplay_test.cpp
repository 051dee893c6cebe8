// The replay built for node against the native replay: the same scripts give
// the same screenshots, score file, journal, output and status, byte for
// byte.
#include "tests/support/samereplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string webjs = std::string(QUORVEL_WEB_BIN) + "/quorvel-replay";

runresult nodereplay(const std::string& dir, const std::string& script, const std::vector<std::string>& args)
{
    return shellreplay(dir, "node '" + webjs + "'", script, args);
}

class webreplay : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!exists(webjs))
            GTEST_SKIP() << "no web build: scripts/web-build.sh makes " << webjs;
    }
};

}  // namespace

TEST_F(webreplay, wholeGamesOfEveryModeGiveTheSameFiles) { samewholegames(nodereplay); }

TEST_F(webreplay, screensStatusesAndRefusalsAreTheSame) { samescreensandrefusals(nodereplay); }
