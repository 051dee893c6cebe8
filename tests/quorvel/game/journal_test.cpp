// The journal the game writes: whole games of every mode played through the
// program, with right, wrong, empty, timed-out, decimal and hexadecimal
// answers, leave exactly the lines worked out from the same games.
#include "quorvel/journal/journal.h"
#include "tests/quorvel/game/play.h"
#include "tests/support/journalgames.h"

namespace {
void expectsame(const jline& got, const jline& want)
{
    SCOPED_TRACE(testing::Message() << "mode " << want.mode << " problem " << want.problem);
    EXPECT_EQ(got.time, want.time);
    EXPECT_EQ(got.game, want.game);
    EXPECT_EQ(got.mode, want.mode);
    EXPECT_EQ(got.problem, want.problem);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.difficulty, want.difficulty);
    EXPECT_EQ(got.question, want.question);
    EXPECT_EQ(got.answer, want.answer);
    EXPECT_EQ(got.typed, want.typed);
    EXPECT_EQ(got.ticks, want.ticks);
    EXPECT_EQ(got.points, want.points);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.score, want.score);
}
}  // namespace

TEST(journal, everyAnswerOfEveryModeIsOneLineAsTheGameScoredIt)
{
    const uint32_t seed = 77;
    plannedgames g = plangames(seed, "2001-03-05", {1, 2, 3, 4, 5, 6});
    std::string dir = gamedir();
    runresult r = replay(dir, g.script, {"--seed", std::to_string(seed), "--date", "2001-03-05"});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<uint8_t> raw = readfile(dir + "/QUORVEL.CSV");
    const std::string text(raw.begin(), raw.end());
    ASSERT_EQ(text.rfind(journalhead, 0), 0u) << "the header comes first";
    size_t crlf = 0;
    for (size_t k = text.find('\n'); k != std::string::npos; k = text.find('\n', k + 1))
        crlf += k > 0 && text[k - 1] == '\r';
    EXPECT_EQ(crlf, g.lines.size() + 1) << "every line ends in CR LF";

    jbook b;
    ASSERT_EQ(jload((dir + "/QUORVEL.CSV").c_str(), b), 0);
    EXPECT_EQ(b.damaged, 0);
    EXPECT_EQ(b.cut, 0);
    ASSERT_EQ(b.lines.size(), g.lines.size());
    for (size_t k = 0; k < g.lines.size(); k++)
        expectsame(b.lines[k], g.lines[k]);

    // Each game's last line holds the score its table was offered.
    for (int key = 1; key <= 6; key++) {
        const jline* last = nullptr;
        for (const jline& l : b.lines)
            if (l.mode == std::to_string(key))
                last = &l;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->score, g.finals[size_t(key - 1)]);
        EXPECT_EQ(hifile(dir, gamemodes[key - 1].table, 0).score, last->score) << "mode " << key;
    }
}
