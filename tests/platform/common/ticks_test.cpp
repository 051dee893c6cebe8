// The tick source's deadlines: tick k's offset from the start, exact to the
// nanosecond below for any k.
#include "platform/common/ticks.h"

#include <gtest/gtest.h>

TEST(TickOffsets, AreExactAndDoNotOverflow)
{
    EXPECT_EQ(ticks_ns(0), 0);
    EXPECT_EQ(ticks_ns(1), 54925401);  // 65536/1193182 s
    EXPECT_EQ(ticks_ns(18), 988657220);
    EXPECT_EQ(ticks_ns(596591), 32768'000'000'000);
    EXPECT_EQ(ticks_ns(596592), 32768'054'925'401);
    // A day and a year of ticks, where k * 65536e9 would long have left 64
    // bits (the exact quotients, worked out with unbounded integers).
    EXPECT_EQ(ticks_ns(1573040), 86399'853'031'641);
    EXPECT_EQ(ticks_ns(574552288), 31'557'514'902'477'576);
}
