// The game's tick handler on the window backend's tick thread while the
// program sets and reads the countdown as a problem does: built with the
// thread sanitizer this shows that they share nothing but the two atomics.
#include "platform/platform.h"
#include "quorvel/game/state.h"
#include "quorvel/shell/shell.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Waits at most 3 s for `done`.
template <class F> bool within(F done)
{
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (!done())
        if (std::chrono::steady_clock::now() > end)
            return false;
        else
            std::this_thread::sleep_for(1ms);
    return true;
}
}  // namespace

TEST(tickrace, countdownRunsOutWhileTheProgramSetsAndReadsIt)
{
    pf_tickstart(newhandler);
    for (int round = 0; round < 5; round++) {
        // As a problem starts: three ticks to go.
        teller = 3;
        negative = 0;
        int32_t last = teller;
        ASSERT_TRUE(within([&] {
            int32_t now = teller;
            EXPECT_LE(now, last) << "the countdown only falls";
            last = now;
            return negative.load() > 0;
        })) << round;
        EXPECT_EQ(negative.load(), 1);
        EXPECT_LE(teller.load(), 0);
    }
    pf_tickstop();
    const int32_t stopped = teller;
    std::this_thread::sleep_for(150ms);  // nearly three ticks
    EXPECT_EQ(teller.load(), stopped) << "no tick after pf_tickstop";

    // Started and stopped again and again while the countdown is reset.
    for (int k = 0; k < 20; k++) {
        pf_tickstart(newhandler);
        teller = 300;
        std::this_thread::sleep_for(2ms);
        pf_tickstop();
        EXPECT_LE(teller.load(), 300);
    }
}
