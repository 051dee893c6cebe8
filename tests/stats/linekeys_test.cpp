// The keys of journal lines met, held a game at a time: a line is taken
// for one met before only when its player, game, mode and problem are all
// that line's, at the edges of the blocks of problems, with texts that a
// plain join would run together, and after the table has grown many times.
#include "stats/stats.h"

#include <climits>
#include <gtest/gtest.h>

namespace {
jline lineof(const std::string& player, const std::string& game, const std::string& mode, int32_t problem)
{
    jline l;
    l.player = player;
    l.game = game;
    l.mode = mode;
    l.problem = problem;
    return l;
}
const char* const at9 = "2026-03-05T09:00:00+01:00";
}  // namespace

TEST(linekeys, aLineIsMetOnceByItsWholeKey)
{
    linekeys k;
    const std::vector<jline> apart = {
        lineof("ann", at9, "1", 1),
        lineof("ann", at9, "1", 2),
        lineof("ann", at9, "1", 64),
        lineof("ann", at9, "1", 65),
        lineof("ann", at9, "1", 0),
        lineof("ann", at9, "1", -1),
        lineof("ann", at9, "1", INT32_MIN),
        lineof("ann", at9, "1", INT32_MAX),
        lineof("bob", at9, "1", 1),
        lineof("", at9, "1", 1),
        lineof("ann", at9, "2", 1),
        lineof("ann", "2026-03-05T09:00:00-01:00", "1", 1),
        lineof("ann", "2026-03-05T09:00:01+01:00", "1", 1),
        lineof("a\tb", at9, "c", 1),
        lineof("a", at9, "b\tc", 1),
    };
    for (const jline& l : apart) {
        EXPECT_FALSE(haskey(k, l)) << l.player << " " << l.mode << " " << l.problem;
        EXPECT_TRUE(addkey(k, l)) << l.player << " " << l.mode << " " << l.problem;
    }
    for (const jline& l : apart) {
        EXPECT_TRUE(haskey(k, l)) << l.player << " " << l.mode << " " << l.problem;
        EXPECT_FALSE(addkey(k, l)) << l.player << " " << l.mode << " " << l.problem;
    }
}

TEST(linekeys, everyKeyStaysMetAsTheTableGrows)
{
    // Games of 16 problems each, and one long drill across many blocks.
    linekeys k;
    auto game = [](int32_t g) {
        char t[64];  // room for any int32_t the format could be given
        std::snprintf(t, sizeof t, "2026-03-%02dT%02d:%02d:00+01:00", 1 + g / 1440, g / 60 % 24, g % 60);
        return std::string(t);
    };
    for (int32_t g = 0; g < 5000; g++)
        for (int32_t n = 1; n <= 16; n++)
            ASSERT_TRUE(addkey(k, lineof("p" + std::to_string(g % 30), game(g), "1", n)));
    for (int32_t n = 1; n <= 3000; n++)
        ASSERT_TRUE(addkey(k, lineof("ann", at9, "drill", n)));
    EXPECT_LT(k.slots.size(), size_t(16384));  // a slot a game, not a key a line
    for (int32_t g = 0; g < 5000; g++)
        for (int32_t n = 0; n <= 17; n++)
            ASSERT_EQ(haskey(k, lineof("p" + std::to_string(g % 30), game(g), "1", n)), n >= 1 && n <= 16);
    for (int32_t n = 1; n <= 3001; n++)
        ASSERT_EQ(haskey(k, lineof("ann", at9, "drill", n)), n <= 3000);
}
