// The window backend's tick source, clock and calendar.
//
// The ticks come from a thread of their own that sleeps to absolute
// deadlines: tick k is due at start + k * 65536/1193182 s on the monotonic
// clock, each deadline worked out from k alone, so no error builds up. When
// the thread is late (a stopped or starved process) it runs the missed ticks
// back to back: the game's clock counts the time that really passed. The
// monotonic clock stands still while the machine is suspended, so a suspend
// costs the game no ticks.
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace {
using steady = std::chrono::steady_clock;

struct tickstate {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
};

// Made once and never destroyed, and the thread held by a pointer, so that
// nothing of the tick source is torn down by the exit of the process.
tickstate* state = nullptr;
std::thread* ticker = nullptr;

void run(void (*handler)())
{
    const steady::time_point start = steady::now();
    std::unique_lock<std::mutex> hold(state->lock);
    for (int64_t k = 1;; k++) {
        const steady::time_point due = start + std::chrono::nanoseconds(sdl_tickns(k));
        if (state->wake.wait_until(hold, due, [] { return state->stop; }))
            return;
        hold.unlock();
        handler();
        hold.lock();
    }
}
}  // namespace

// 596591 ticks are exactly 32768 s; the rest is split so that no product
// leaves 64 bits.
int64_t sdl_tickns(int64_t k)
{
    const int64_t whole = k / 596591, part = (k % 596591) * 32768;
    return whole * 32768'000'000'000 + part / 596591 * 1'000'000'000 + part % 596591 * 1'000'000'000 / 596591;
}

void pf_tickstart(void (*handler)())
{
    pf_tickstop();
    if (!state)
        state = new tickstate;
    state->stop = false;
    ticker = new std::thread(run, handler);
}

void pf_tickstop()
{
    if (!ticker)
        return;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->stop = true;
    }
    state->wake.notify_all();
    ticker->join();
    delete ticker;
    ticker = nullptr;
}

uint32_t pf_timeofday()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm t;
    localtime_r(&now.tv_sec, &t);
    const int sec = t.tm_sec < 60 ? t.tm_sec : 59;  // a leap second stays within the day
    return uint32_t((t.tm_hour * 3600 + t.tm_min * 60 + sec) * 100 + now.tv_nsec / 10'000'000);
}

void pf_today(int16_t* year, uint8_t* month, uint8_t* day)
{
    std::time_t now = std::time(nullptr);
    std::tm t;
    localtime_r(&now, &t);
    *year = int16_t(t.tm_year + 1900);
    *month = uint8_t(t.tm_mon + 1);
    *day = uint8_t(t.tm_mday);
}
