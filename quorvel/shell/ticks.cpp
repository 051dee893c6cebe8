#include "quorvel/game/state.h"
#include "quorvel/shell/shell.h"

// teller falls by one, wrapping in 32 bits; negative counts each arrival at
// exactly 0, judged by the value this decrement produced.
void newhandler()
{
    if (teller.fetch_sub(1) == 1)
        negative.fetch_add(1);
}
