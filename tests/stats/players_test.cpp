// Several players in one folder: each journal line names who answered;
// stats and the drill of one player see only that player's lines and those
// of a journal from before players were named; stats --all sees everyone.
#include "quorvel/drill/drill.h"
#include "tests/quorvel/game/play.h"
#include "tests/support/journalgames.h"

namespace {
const char* const date = "2001-03-05";

// An easy game of ann's, a hexadecimal one of bob's and, before both, an
// unlimited game written by a copy of the game from before the player
// column (its lines have 13 fields under the old header).
class players : public testing::Test {
  protected:
    std::string dir = gamedir();
    plannedgames ann, bob, old;

    void play(plannedgames& p, uint32_t seed, int mode, int32_t wait, const char* player)
    {
        p = plangames(seed, date, {mode}, wait);
        runresult r = replay(dir, p.script, {"--seed", std::to_string(seed), "--date", date, "--player", player});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void SetUp() override
    {
        play(old, 51, 4, 0, "old");
        std::vector<uint8_t> bytes = readfile(dir + "/QUORVEL.CSV");
        std::string text(bytes.begin(), bytes.end()), thirteen = std::string(journalheadnoplayer) + "\r\n";
        for (size_t at = text.find('\n') + 1; at < text.size(); at = text.find('\n', at) + 1)
            thirteen += text.substr(at, text.find(",old\r\n", at) - at) + "\r\n";
        writefile(dir + "/QUORVEL.CSV", thirteen);
        play(ann, 52, 1, 1000, "ann");
        play(bob, 53, 6, 2000, "bob");
    }
    runresult stats(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--data", dir});
        return runbin(dir, "quorvel-stats", "", args);
    }
};
}  // namespace

TEST_F(players, eachLineNamesItsPlayerAndEachPlayerSeesOwnLines)
{
    const jbook b = journalin(dir);
    EXPECT_EQ(b.damaged, 0);
    ASSERT_EQ(b.lines.size(), old.lines.size() + ann.lines.size() + bob.lines.size());
    for (size_t k = 0; k < b.lines.size(); k++) {
        const char* who = k < old.lines.size() ? "" : k < old.lines.size() + ann.lines.size() ? "ann" : "bob";
        EXPECT_EQ(b.lines[k].player, who) << k;
    }

    // Rows of the modes each player's stats count: ann sees her game and
    // the player-less one, bob his and that one, --all every game.
    const struct {
        std::vector<std::string> args;
        bool easy, unlimited, hex;
    } cases[] = {
        {{"--player", "ann"}, true, true, false},
        {{"--player", "bob"}, false, true, true},
        {{"--player", "carl"}, false, true, false},
        {{"--all"}, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        runresult r = stats(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("\n1 easy level ") != std::string::npos, c.easy) << r.out;
        EXPECT_EQ(r.out.find("\n4 normal, unlimited ") != std::string::npos, c.unlimited) << r.out;
        EXPECT_EQ(r.out.find("\n6 hexadecimal, 16 problems ") != std::string::npos, c.hex) << r.out;
    }
}

TEST_F(players, aPlayersDrillAsksOnlyThatPlayersMissesAndTheOldOnes)
{
    std::vector<jline> want;
    for (const plannedgames* p : {&old, &ann})
        for (const jline& l : p->lines)
            if (l.right == 0 || l.ticks > drillslow)
                want.push_back(l);
    ASSERT_LE(want.size(), size_t(drillsession));
    std::string script;
    for (const jline& l : want)
        script += typed(l.answer.substr(0, l.answer.find(';'))) + "Enter ";
    const size_t before = journalin(dir).lines.size();
    runresult r = replay(dir, script + "Enter", {"--drill", "--date", date, "--player", "ann"});
    ASSERT_EQ(r.status, 0) << r.err;
    const jbook b = journalin(dir);
    ASSERT_EQ(b.lines.size(), before + want.size());
    for (size_t k = 0; k < want.size(); k++) {
        const jline& l = b.lines[before + k];
        EXPECT_EQ(l.mode, "drill");
        EXPECT_EQ(l.player, "ann");
        EXPECT_EQ(problemname(l), problemname(want[k])) << k;
        EXPECT_EQ(l.right, 1) << k;
    }
}
