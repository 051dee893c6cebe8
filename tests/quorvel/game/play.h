// Helpers of the game tests: the game's screen set up in-process, key
// scripts, and the right answers of coming problems read from the numbers
// the game itself draws.
#pragma once

#include "platform/platform.h"
#include "platform/testing.h"
#include "quorvel/game/game.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/shell/shell.h"
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// The program as start-up leaves it: the game font in slot 0 with the
// game's colours, the tick handler running (ticks pass only at wait:N), the
// score tables empty, in a scratch directory of its own.
class gameplay : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(gamedir().c_str()), 0);
        ASSERT_TRUE(usegamefont());
        pf_tickstart(newhandler);
        loadhi();
        clr(0);
        score = 0;
    }
    void TearDown() override
    {
        pf_tickstop();
        closefont(0);
        freehi();
        pace = 1;
    }
};

// A fresh game state and an addition at difficulty 0 drawn with this seed.
inline void addition(uint32_t seed)
{
    regneart = 0;
    diff = 0;
    diff2 = 0;
    heks = 0;
    prob = 1;
    miss = 0;
    score = 0;
    pf_randomize(seed);
    makeproblem();
}

// Queues a key script for the code under test.
inline void keys(const std::string& script) { ASSERT_EQ(pf_test_script(script.c_str()), 0) << script; }

// The script tokens that type `text` (nothing for an empty text).
inline std::string typed(const std::string& text) { return text.empty() ? std::string() : "\"" + text + "\" "; }

// The answer the game expects to the problem just generated, as the player
// types it: the value in hexadecimal in the hexadecimal game, the first root
// of a quadratic, else the value in decimal.
inline std::string expected()
{
    if (heks == 1)
        return ltoh(p3);
    if (regneart == 5)
        return rtos(t1);
    return ltos(p3);
}

// The right answers of the first `count` problems of mode m, from the
// generator as it stands now: the mode's start, then for each problem the
// game's own generation and move to the next problem.
inline std::vector<std::string> rightanswers(const gamemode& m, int count)
{
    beginmode(m);
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) {
        makeproblem();
        out.push_back(expected());
        nextproblem();
    }
    return out;
}

// The score and name of entry `place` of score table `table` in the
// high-score file of `dir`.
struct hientry {
    int32_t score;
    std::string name;
};
inline hientry hifile(const std::string& dir, int table, int place)
{
    std::vector<uint8_t> f = readfile(dir + "/QUORVEL.HSC");
    hientry e{0, ""};
    if (f.size() != 60200)
        return {-1, "(no file)"};
    size_t o = size_t(table) * 8600 + size_t(place) * 43;
    for (size_t k = 0; k < 32 && f[o + k]; k++)
        e.name += char(f[o + k]);
    e.score =
        int32_t(uint32_t(f[o + 32]) << 24 | uint32_t(f[o + 33]) << 16 | uint32_t(f[o + 34]) << 8 | uint32_t(f[o + 35]));
    return e;
}
