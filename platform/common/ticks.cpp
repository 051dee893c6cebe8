// The tick source of the window and the page.
//
// No thread and no timer: the program sleeps in the key wait, and the ticks
// that fell due meanwhile are run when it wakes. Tick k is due at
// start + k * pf_tickcounts / pf_timerhz s on the monotonic clock, each
// deadline worked out from k alone, so no error builds up; ticks_catchup
// runs the handler once for every deadline that has passed since the last
// call, back to back. The key wait calls it before it hands over a key,
// and the game (pf_tickcatchup) just before it sets its answer clock, so
// what the program does sees the ticks of all the time that passed, as if
// the handler had run on every tick. The monotonic clock stands still
// while the machine is suspended, so a suspend costs the game no ticks.
#include "platform/common/ticks.h"
#include "platform/platform.h"

#include <ctime>

namespace {
void (*handler)() = nullptr;
timespec start;
int64_t ticksrun = 0;  // ticks run since ticks_start

int64_t sincestart()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t(now.tv_sec) - start.tv_sec) * 1'000'000'000 + (now.tv_nsec - start.tv_nsec);
}
}  // namespace

// pf_timerhz ticks are exactly pf_tickcounts s; the rest is split so that
// no product leaves 64 bits.
int64_t ticks_ns(int64_t k)
{
    const int64_t ns = 1'000'000'000, whole = k / pf_timerhz, part = (k % pf_timerhz) * pf_tickcounts;
    return whole * pf_tickcounts * ns + part / pf_timerhz * ns + part % pf_timerhz * ns / pf_timerhz;
}

int64_t ticks_catchup()
{
    if (!handler)
        return 0;
    const int64_t now = sincestart(), before = ticksrun;
    while (ticks_ns(ticksrun + 1) <= now) {
        ticksrun++;
        handler();
    }
    return ticksrun - before;
}

int64_t ticks_run() { return ticksrun; }

void ticks_start(void (*h)())
{
    clock_gettime(CLOCK_MONOTONIC, &start);
    ticksrun = 0;
    handler = h;
}

void ticks_stop() { handler = nullptr; }
