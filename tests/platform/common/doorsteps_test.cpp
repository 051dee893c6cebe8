// The steps of the command line's reader, called one by one: where the
// command word stands among options and their values, and how many
// arguments an option takes with it.
#include "platform/common/door.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct line {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit line(std::vector<std::string> w) : words(std::move(w))
    {
        for (std::string& s : words)
            argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int argc() const { return int(words.size()); }
};
}  // namespace

TEST(doorsteps, theCommandWordIsNoOptionsValue)
{
    const struct {
        uint8_t program;
        std::vector<std::string> words;
        int at;
        unsigned command;
    } cases[] = {
        {door_zindrako, {"zindrako", "--player", "drill", "stats"}, 3, door_figures},
        {door_zindrako, {"zindrako", "--player=drill", "drill"}, 2, door_drill},
        {door_zindrako, {"zindrako", "--untimed", "challenge", "--data", "x"}, 2, door_challenge},
        {door_zindrako, {"zindrako", "--data", "replay"}, 0, door_play},
        {door_stats, {"quorvel-stats", "--player", "class"}, 0, door_figures},
        {door_stats, {"quorvel-stats", "class", "--csv"}, 1, door_classreport},
        {door_stats, {"quorvel-stats", "journal.csv", "class"}, 0, door_figures},
        {door_replay, {"quorvel-replay", "replay"}, 0, door_replaying},
    };
    for (const auto& c : cases) {
        line l(c.words);
        SCOPED_TRACE(c.words[1]);
        door_begin(c.program, l.argv[0]);
        EXPECT_EQ(door_commandword(l.argc(), l.argv.data()), c.at);
        EXPECT_EQ(door.command, c.command);
    }
}

TEST(doorsteps, anOptionTakesItsValueWithItAndHandsBothOn)
{
    line l({"quorvel-replay", "--seed", "7", "--date=2024-02-29", "--keep", "script.txt"});
    door_begin(door_replay, l.argv[0]);
    EXPECT_EQ(door.name, "quorvel-replay");
    EXPECT_EQ(door_argument(l.argc(), l.argv.data(), 1), 2);
    EXPECT_EQ(door_argument(l.argc(), l.argv.data(), 3), 3);
    EXPECT_EQ(door_argument(l.argc(), l.argv.data(), 5), 5);
    EXPECT_TRUE(door.seeded);
    EXPECT_EQ(door.seed, 7u);
    EXPECT_TRUE(door.dated);
    EXPECT_EQ(door.year * 10000 + door.month * 100 + door.day, 20240229);
    EXPECT_EQ(door.script, door_absolute("script.txt"));
    const std::vector<std::string> passed = {"--seed", "7", "--date", "2024-02-29", door.script};
    EXPECT_EQ(door.passed, passed);
    // --keep is zindrako's own: read by the replay program's reader, but
    // refused at the check, never handed on.
    EXPECT_EQ(door_argument(l.argc(), l.argv.data(), 4), 4);
    EXPECT_EQ(door.passed, passed);
}
