// The floors every screen is judged against: clearing 64000 bytes, and
// turning 64000 palette indexes into 32-bit colour as a present does.
#include "platform/platform.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {
void floor_memset(benchmark::State& st)
{
    std::vector<uint8_t> buf(64000);
    uint8_t v = 0;
    for (auto _ : st) {
        std::memset(buf.data(), v++, buf.size());
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(floor_memset);

void floor_paletteconversion(benchmark::State& st)
{
    uint32_t lut[256];
    for (int i = 0; i < 256; i++) {
        auto e = [&](int c) { return uint32_t((pf_vgapal[i][c] << 2) | (pf_vgapal[i][c] >> 4)); };
        lut[i] = 0xff000000u | e(0) << 16 | e(1) << 8 | e(2);
    }
    std::vector<uint8_t> src(64000);
    for (size_t i = 0; i < src.size(); i++)
        src[i] = uint8_t(i * 7);
    std::vector<uint32_t> dst(64000);
    for (auto _ : st) {
        for (size_t i = 0; i < 64000; i++)
            dst[i] = lut[src[i]];
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(floor_paletteconversion);
}

BENCHMARK_MAIN();
