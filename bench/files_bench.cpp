// The score file: loading the whole image, and saving it. Saving goes
// through a temporary file that is flushed to the disk before it is renamed
// over the old one, so it is bound by the disk; the same write without the
// two flushes is measured beside it to show what they cost. A game's save
// merges: it takes the lock, reads the file as it is now and puts the new
// entry into it; beside it the bare replacement (the save before merging)
// and the time a copy waits for the lock of another copy that is saving.
#include "bench/bench.h"
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/hiscore/hsclayout.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// A copy of the score image the store holds.
std::vector<uint8_t> heldimage()
{
    std::vector<uint8_t> img(hsc_size);
    for (int k = 0; k < hsc_size; k++)
        img[size_t(k)] = hiread(uint16_t(k));
    return img;
}

void hiscore_loadhi(benchmark::State& st)
{
    fullscores();
    savehi();
    for (auto _ : st) {
        loadhi();
        benchmark::ClobberMemory();
    }
    freehi();
    loadgamefont();
}
BENCHMARK(hiscore_loadhi);

void hiscore_savehi(benchmark::State& st)
{
    fullscores();
    savehi();
    for (auto _ : st) {
        savehi();
        benchmark::ClobberMemory();
    }
    freehi();
    loadgamefont();
}
BENCHMARK(hiscore_savehi)->UseRealTime();

// The same steps as the save (exclusive temporary file, write, close,
// rename), without flushing the file and the directory.
void hiscore_savehiWithoutFsync(benchmark::State& st)
{
    fullscores();
    savehi();
    const std::vector<uint8_t> img = heldimage();
    for (auto _ : st) {
        const int fd = open("QUORVEL.HSC.tmp", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, img.data(), img.size()) != ssize_t(img.size()) || close(fd) != 0 ||
            std::rename("QUORVEL.HSC.tmp", "QUORVEL.HSC") != 0)
            std::abort();
    }
    freehi();
    loadgamefont();
}
BENCHMARK(hiscore_savehiWithoutFsync)->UseRealTime();
// The save of an entered score: entry 0 of table 0 is a new best, so the
// merge moves every entry of the table as well.
void hiscore_mergehi(benchmark::State& st)
{
    fullscores();
    savehi();
    for (auto _ : st) {
        putcharhi(0, 0, 32, 0x7F);  // above every score in the file
        benchmark::DoNotOptimize(mergehi(0, 0));
    }
    freehi();
    loadgamefont();
}
BENCHMARK(hiscore_mergehi)->UseRealTime();

// The replacement alone, without the lock and the read: what a save was
// before saves merged.
void hiscore_replacefile(benchmark::State& st)
{
    fullscores();
    savehi();
    const std::vector<uint8_t> img = heldimage();
    for (auto _ : st)
        if (pf_replacefile("QUORVEL.HSC", img.data(), hsc_size) != 0)
            std::abort();
    freehi();
    loadgamefont();
}
BENCHMARK(hiscore_replacefile)->UseRealTime();

// Another copy of the game, a process of its own, takes the lock and runs
// `hold` before releasing it; each iteration is the time from asking for the
// lock, just after the other copy took it, to having it.
void waitforlock(benchmark::State& st, const std::function<void()>& hold)
{
    int go[2], locked[2];
    if (pipe(go) != 0 || pipe(locked) != 0)
        std::abort();
    const pid_t other = fork();
    if (other == 0) {
        close(go[1]);  // so that the parent's close ends the loop
        close(locked[0]);
        char b;
        while (read(go[0], &b, 1) == 1) {
            const int lock = pf_lock("QUORVEL.HSC");
            if (write(locked[1], &b, 1) != 1)
                _exit(1);
            hold();
            pf_unlock(lock);
        }
        _exit(0);
    }
    char b = 1;
    for (auto _ : st) {
        if (write(go[1], &b, 1) != 1 || read(locked[0], &b, 1) != 1)
            std::abort();
        const auto t0 = std::chrono::steady_clock::now();
        const int lock = pf_lock("QUORVEL.HSC");
        const auto t1 = std::chrono::steady_clock::now();
        pf_unlock(lock);
        st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    close(go[1]);
    waitpid(other, nullptr, 0);
    close(go[0]);
    close(locked[0]);
    close(locked[1]);
}

// The other copy saves: a whole replacement, flushed.
void hiscore_lockwait(benchmark::State& st)
{
    fullscores();
    savehi();
    const std::vector<uint8_t> img = heldimage();
    waitforlock(st, [&] { pf_replacefile("QUORVEL.HSC", img.data(), hsc_size); });
    freehi();
    loadgamefont();
}
BENCHMARK(hiscore_lockwait)->UseManualTime();

// The other copy holds the lock for exactly 2 ms: the wait beyond 2 ms is
// the time the lock takes to change hands.
void hiscore_lockhandover(benchmark::State& st)
{
    fullscores();
    savehi();
    waitforlock(st, [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (std::chrono::steady_clock::now() < until) {
        }
    });
    freehi();
    loadgamefont();
}
BENCHMARK(hiscore_lockhandover)->UseManualTime();
}  // namespace
