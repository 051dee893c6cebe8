// What zindrako plans to run for a command line and the settings: the
// program, its name, the arguments handed on and where it plays.
#include "launcher/launcher.h"
#include "platform/common/door.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

TEST(launchplan, eachCommandRunsItsProgramWithTheSettingsItLacks)
{
    // Absolute by the system's rules (on Windows with a drive letter).
    const std::string bin = door_absolute(QUORVEL_BIN_DIR), fonts = "/fonts",
                      data = door_absolute("/tmp/zindrako-plan-data");
    setenv("ZINDRAKO_PROGRAM", door_programfile(bin, "quorvel-replay").c_str(), 1);
    setenv("ZINDRAKO_DATA", data.c_str(), 1);
    const pf_settings settings = [] {
        pf_settings s;
        s.player = "bo";
        s.classword = "4b";
        return s;
    }();
    const struct {
        std::vector<std::string> line;
        std::string program, name;
        std::vector<std::string> args;
        std::string data;
        bool enter, scratch;
    } cases[] = {
        // stats is told its data directory; --player on the line wins.
        {{"stats", "--player", "ada"},
         "quorvel-stats",
         "zindrako stats",
         {"--fonts", fonts, "--data", data, "--player", "ada"},
         "",
         false,
         false},
        // the class report: its word first, the setting's class word.
        {{"class"},
         "quorvel-stats",
         "zindrako class",
         {"class", "--fonts", fonts, "--class", "4b", "--data", data},
         "",
         false,
         false},
        // the game reads the settings itself; the drill asked by its word.
        {{"drill"}, "quorvel-replay", "zindrako", {"--fonts", fonts, "--data", ".", "--drill"}, data, true, false},
        // a replay plays in a scratch copy unless --data names the folder.
        {{"replay", "--seed", "3"},
         "quorvel-replay",
         "zindrako replay",
         {"--fonts", fonts, "--player", "bo", "--class", "4b", "--data", ".", "--seed", "3"},
         data,
         true,
         true},
        {{"--data", "/tmp/elsewhere", "replay"},
         "quorvel-replay",
         "zindrako replay",
         {"--fonts", fonts, "--player", "bo", "--class", "4b", "--data", "."},
         door_absolute("/tmp/elsewhere"),
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line[0]);
        std::vector<std::string> words = {"zindrako"};
        words.insert(words.end(), c.line.begin(), c.line.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        door_read(door_zindrako, int(words.size()), argv.data());
        const launch_plan p = launch_planned(bin, fonts, settings);
        EXPECT_EQ(p.program, door_programfile(bin, c.program.c_str()));
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.args, c.args);
        EXPECT_EQ(p.data, c.data);
        EXPECT_EQ(p.enter, c.enter);
        EXPECT_EQ(p.scratch, c.scratch);
    }
    unsetenv("ZINDRAKO_PROGRAM");
    unsetenv("ZINDRAKO_DATA");
}

// The settings' data = names the data directory: a relative one, or one
// after ~/, in the player's home folder, an absolute one as it is.
TEST(launchplan, theSettingsDataIsTakenFromTheHomeFolderWhenRelative)
{
    const std::string bin = door_absolute(QUORVEL_BIN_DIR);
    setenv("ZINDRAKO_PROGRAM", door_programfile(bin, "quorvel-replay").c_str(), 1);
    unsetenv("ZINDRAKO_DATA");
    std::vector<std::string> words = {"zindrako", "drill"};
    std::vector<char*> argv = {words[0].data(), words[1].data(), nullptr};
    door_read(door_zindrako, 2, argv.data());
    ASSERT_FALSE(door_home().empty());
    const std::string rooted = door_absolute("scores");
    const struct {
        std::string data, planned;
    } cases[] = {
        {"games/scores", door_home() + "/games/scores"},
        {"~/games", door_home() + "/games"},
        {rooted, rooted},
    };
    for (const auto& c : cases) {
        pf_settings settings;
        settings.data = c.data;
        EXPECT_EQ(launch_planned(bin, "/fonts", settings).data, c.planned) << c.data;
    }
    unsetenv("ZINDRAKO_PROGRAM");
}

// serve is given the browser build installed beside the font pair, or
// ZINDRAKO_SITE; with none built it says how to build one, status 1.
TEST(launchplan, serveFindsTheSiteOrSaysHowToBuildIt)
{
    const std::string bin = QUORVEL_BIN_DIR, fonts = testing::TempDir() + "zindrako-plan-fonts";
    std::filesystem::remove_all(fonts);
    std::filesystem::create_directories(fonts + "/site");
    if (!door_canrun(door_programfile(bin, "quorvel-serve")))
        GTEST_SKIP() << "this build has no class server (Windows)";
    setenv("ZINDRAKO_DATA", "/tmp/zindrako-plan-data", 1);
    unsetenv("ZINDRAKO_SITE");
    std::vector<std::string> words = {"zindrako", "serve"};
    std::vector<char*> argv = {words[0].data(), words[1].data(), nullptr};
    door_read(door_zindrako, 2, argv.data());
    const pf_settings settings;
    EXPECT_EXIT(launch_planned(bin, fonts, settings), testing::ExitedWithCode(1),
                "no browser build to serve: build it with ./play.sh web");
    std::ofstream(fonts + "/site/index.html") << "<!DOCTYPE html>";
    const std::vector<std::string> installed = {"--fonts", fonts,          "--data", "/tmp/zindrako-plan-data",
                                                "--site",  fonts + "/site"};
    EXPECT_EQ(launch_planned(bin, fonts, settings).args, installed);
    setenv("ZINDRAKO_SITE", "/srv/site", 1);
    EXPECT_EQ(launch_planned(bin, fonts, settings).args.back(), "/srv/site");
    unsetenv("ZINDRAKO_SITE");
    unsetenv("ZINDRAKO_DATA");
    std::filesystem::remove_all(fonts);
}
