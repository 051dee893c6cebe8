// The tick source of the window and the page.
//
// No thread and no timer: the program sleeps in the key wait, and the ticks
// that fell due meanwhile are run when it wakes. Tick k is due at
// start + k * 65536/1193182 s on the monotonic clock, each deadline worked
// out from k alone, so no error builds up; ticks_catchup runs the handler
// once for every deadline that has passed since the last call, back to
// back. The key wait calls it before it hands over a key, and the game
// (pf_tickcatchup) just before it sets its answer clock, so what the
// program does sees the ticks of all the time that passed, as if the
// handler had run on every tick. The monotonic clock stands still
// while the machine is suspended, so a suspend costs the game no ticks.
#include "platform/common/ticks.h"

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

// 596591 ticks are exactly 32768 s; the rest is split so that no product
// leaves 64 bits.
int64_t ticks_ns(int64_t k)
{
    const int64_t whole = k / 596591, part = (k % 596591) * 32768;
    return whole * 32768'000'000'000 + part / 596591 * 1'000'000'000 + part % 596591 * 1'000'000'000 / 596591;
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
