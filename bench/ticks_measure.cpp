// The window backend's tick source, measured: runs it for a while with a
// handler that only notes the monotonic time of each call, then tells the
// mean period against 65536/1193182 s, the drift of the last tick from its
// due time against that of the first, and how late the ticks were.
//
//   quorvel_ticks [SECONDS]     (default 60)
#include "platform/platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
using steady = std::chrono::steady_clock;

std::vector<steady::time_point> seen;
std::atomic<size_t> calls{0};

void handler()
{
    const size_t k = calls.load(std::memory_order_relaxed);
    if (k < seen.size())
        seen[k] = steady::now();
    calls.store(k + 1, std::memory_order_release);
}

double us(steady::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }
}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const double period = 65536.0 / 1193182.0 * 1e6;  // microseconds
    seen.resize(size_t(seconds * 1e6 / period) + 64);

    // The floor: how late this machine wakes a thread that sleeps to an
    // absolute deadline on the monotonic clock, over 20 periods.
    {
        std::vector<double> floor;
        const steady::time_point t0 = steady::now();
        for (int k = 1; k <= 20; k++) {
            const steady::time_point due = t0 + std::chrono::nanoseconds(int64_t(k * period * 1000));
            std::this_thread::sleep_until(due);
            floor.push_back(us(steady::now() - due));
        }
        std::sort(floor.begin(), floor.end());
        std::printf("floor, sleep_until an absolute deadline: lateness median %.1f us, worst %.1f us\n", floor[10],
                    floor[19]);
    }

    const steady::time_point before = steady::now();
    pf_tickstart(handler);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    pf_tickstop();
    const steady::time_point after = steady::now();
    const size_t n = std::min(calls.load(std::memory_order_acquire), seen.size());
    if (n < 2) {
        std::fprintf(stderr, "quorvel_ticks: only %zu ticks\n", n);
        return 1;
    }

    // Tick k (from 1) is due at start + k * period, the start being a little
    // after `before`: its lateness as measured here is an upper bound.
    std::vector<double> late(n), gaps;
    for (size_t i = 0; i < n; i++)
        late[i] = us(seen[i] - before) - double(i + 1) * period;
    for (size_t i = 1; i < n; i++)
        gaps.push_back(us(seen[i] - seen[i - 1]));
    std::vector<double> sortedlate = late, sortedgaps = gaps;
    std::sort(sortedlate.begin(), sortedlate.end());
    std::sort(sortedgaps.begin(), sortedgaps.end());
    const double mean = us(seen[n - 1] - seen[0]) / double(n - 1);
    const double expected = us(after - before) / period;

    std::printf("ticks %zu in %.3f s (expected %.1f)\n", n, us(after - before) / 1e6, expected);
    std::printf("period nominal %.4f us, measured mean %.4f us (%+.2f ppm)\n", period, mean,
                (mean - period) / period * 1e6);
    // Drift shows as lateness that grows: the median lateness of the first
    // and of the last hundred ticks.
    const size_t m = std::min<size_t>(100, n / 2);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double early = median(std::vector<double>(late.begin(), late.begin() + long(m)));
    const double lately = median(std::vector<double>(late.end() - long(m), late.end()));
    std::printf("drift: median lateness of the first %zu ticks %.1f us, of the last %zu %.1f us (%+.1f us "
                "over %.0f s)\n",
                m, early, m, lately, lately - early, seconds);
    std::printf("lateness: least %.1f us, median %.1f us, p99 %.1f us, worst %.1f us\n", sortedlate[0],
                sortedlate[n / 2], sortedlate[std::min(n - 1, n * 99 / 100)], sortedlate[n - 1]);
    std::printf("gap between handler calls: min %.1f us, max %.1f us\n", sortedgaps.front(), sortedgaps.back());
    return 0;
}
