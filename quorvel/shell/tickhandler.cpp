// The tick handler, run once a tick by the platform.
#include "quorvel/game/state.h"
#include "quorvel/shell/shell.h"

// teller falls by one, wrapping in 32 bits; negative counts each arrival at
// exactly 0, judged by the value this decrement produced.
void newhandler()
{
    teller = int32_t(uint32_t(teller) - 1);
    if (teller == 0)
        negative = uint8_t(negative + 1);
}
