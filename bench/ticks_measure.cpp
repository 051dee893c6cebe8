// The tick source of the window and the page, measured: the ticks are run when the
// key wait wakes, so this sleeps for uneven lengths as a player pauses
// between keys, catches up as the key wait does, and compares the ticks run
// with the ticks due by the monotonic clock at that moment.
//
//   quorvel_ticks [SECONDS]     (default 60)
#include "platform/common/ticks.h"
#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
using steady = std::chrono::steady_clock;
int64_t calls = 0;
void handler() { calls++; }
}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const double period = pf_tickseconds;
    const steady::time_point before = steady::now();
    ticks_start(handler);
    std::vector<double> error;  // ticks run minus ticks due, at each catch-up
    uint32_t x = 1;
    while (std::chrono::duration<double>(steady::now() - before).count() < seconds) {
        x = x * 1103515245 + 12345;
        std::this_thread::sleep_for(std::chrono::microseconds(20'000 + x % 700'000));
        ticks_catchup();
        const double due = std::chrono::duration<double>(steady::now() - before).count() / period;
        error.push_back(double(calls) - due);
    }
    std::sort(error.begin(), error.end());
    std::printf("catch-ups %zu over %.0f s, ticks run %lld\n", error.size(), seconds, static_cast<long long>(calls));
    std::printf("ticks run minus ticks due by the clock: least %.3f, median %.3f, most %.3f (a tick is 1)\n",
                error.front(), error[error.size() / 2], error.back());

    ticks_stop();
    return 0;
}
