// The stats program's own options, read by the front door's steps beside
// its own: what they take, what they hand on, and where the help shows them.
#include "stats/options.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reads the line as quorvel-stats does, step by step.
void readline(std::vector<std::string> words, const door_own* own)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    door_read(door_stats, int(words.size()), argv.data(), own);
}

// The names of the options the help lists, in its order.
std::vector<std::string> optionsof(const std::string& help)
{
    std::vector<std::string> names;
    for (size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1))
        names.push_back(help.substr(at + 3, help.find_first_of(" \n", at + 3) - at - 3));
    return names;
}

}  // namespace

TEST(statsoptions, theirValuesGoToTheStatsLineAndAreHandedOn)
{
    // Each journal taken from the current directory, by the system's rules.
    const std::string a = door_absolute("a.csv"), b = door_absolute("b.csv");
    ASSERT_EQ(a, std::filesystem::absolute("a.csv").string());
    readline({"quorvel-stats", "class", "--journal", "a.csv", "b.csv", "--csv", "--date", "2026-01-02"}, &statsoptions);
    EXPECT_EQ(door.command, unsigned(door_classreport));
    EXPECT_EQ(statsline.journals, (std::vector<std::string>{a, b}));
    EXPECT_TRUE(statsline.ascsv);
    EXPECT_TRUE(door.dated);
    const std::vector<std::string> passed = {"--journal", a, "--journal", b, "--csv", "--date", "2026-01-02"};
    EXPECT_EQ(door.passed, passed);

    // A line read afresh keeps nothing of the last.
    readline({"quorvel-stats", "--csv=journal", "--all", "--player", "ann"}, &statsoptions);
    EXPECT_EQ(statsline.csv, "journal");
    EXPECT_TRUE(statsline.all);
    EXPECT_FALSE(statsline.ascsv);
    EXPECT_TRUE(statsline.journals.empty());
    EXPECT_EQ(door.player, "ann");

    // They are the stats program's: door alone knows none of them.
    EXPECT_EXIT(readline({"quorvel-stats", "--last"}, nullptr), testing::ExitedWithCode(2),
                "quorvel-stats: unknown option --last\nusage: quorvel-stats");
}

// In the help, the stats options stand where their commands do: after
// the replay's and before the server's and those every program takes.
TEST(statsoptions, theHelpShowsThemAmongDoorsInTheOrderOfTheCommands)
{
    const std::string dir = gamedir();
    const runresult stats = runbin(dir, "quorvel-stats", "", {"--help"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_EQ(optionsof(stats.out),
              (std::vector<std::string>{"--class", "--player", "--date", "--last", "--plot", "--csv", "--all", "--csv",
                                        "--html", "--journal", "--data", "--fonts", "--help", "--version"}));
    const runresult zindrako = runbin(dir, "zindrako", "", {"--help"});
    ASSERT_EQ(zindrako.status, 0) << zindrako.err;
    const std::vector<std::string> all = optionsof(zindrako.out);
    const std::vector<std::string> middle = {"--said", "--last", "--plot",    "--csv", "--all",
                                             "--csv",  "--html", "--journal", "--port"};
    EXPECT_NE(std::search(all.begin(), all.end(), middle.begin(), middle.end()), all.end()) << zindrako.out;
    EXPECT_EQ(all.back(), "--version");
    std::filesystem::remove_all(dir);
}
