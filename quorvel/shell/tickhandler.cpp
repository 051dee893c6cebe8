// The tick handler, run once a tick by the platform.
#include "quorvel/game/state.h"
#include "quorvel/shell/shell.h"

// teller falls by one, wrapping in 32 bits; negative counts each arrival at
// exactly 0, judged by the value this decrement produced. Without a clock
// (pace 0) teller stands still; a clock N times slower falls once every N
// ticks, counted from the answer's start (showproblem clears tickpart).
void newhandler()
{
    if (pace == 0)
        return;
    tickpart = int16_t(tickpart + 1);
    if (tickpart < pace)
        return;
    tickpart = 0;
    teller = int32_t(uint32_t(teller) - 1);
    if (teller == 0)
        negative = uint8_t(negative + 1);
}
