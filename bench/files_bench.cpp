// The score file: loading the 60200-byte image, and saving it. Saving goes
// through a temporary file that is flushed to the disk before it is renamed
// over the old one, so it is bound by the disk; the same write without the
// two flushes is measured beside it to show what they cost.
#include "bench/bench.h"
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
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
    std::vector<uint8_t> img(60200);
    for (int k = 0; k < 60200; k++)
        img[size_t(k)] = hiread(uint16_t(k));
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
}  // namespace
