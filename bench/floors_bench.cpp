// The floors every screen is judged against: clearing 64000 bytes, and
// turning 64000 palette indexes into 32-bit colour as a present does. Each
// is a procedure of its own, so that an instruction count (callgrind) can
// tell its cost per call just as it does for the screens.
#include "platform/platform.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {
[[gnu::noinline]] void floor_clear(uint8_t* buf, uint8_t v) { std::memset(buf, v, 64000); }

[[gnu::noinline]] void floor_convert(const uint32_t* lut, const uint8_t* src, uint32_t* dst)
{
    for (size_t i = 0; i < 64000; i++)
        dst[i] = lut[src[i]];
}

void floor_memset(benchmark::State& st)
{
    std::vector<uint8_t> buf(64000);
    uint8_t v = 0;
    for (auto _ : st) {
        floor_clear(buf.data(), v++);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(floor_memset);

void floor_paletteconversion(benchmark::State& st)
{
    uint32_t lut[256];
    for (int i = 0; i < 256; i++) {
        auto e = [&](int c) { return uint32_t(pf_dac8(pf_vgapal[i][c])); };
        lut[i] = 0xff000000u | e(0) << 16 | e(1) << 8 | e(2);
    }
    std::vector<uint8_t> src(64000);
    for (size_t i = 0; i < src.size(); i++)
        src[i] = uint8_t(i * 7);
    std::vector<uint32_t> dst(64000);
    for (auto _ : st) {
        floor_convert(lut, src.data(), dst.data());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(floor_paletteconversion);
}  // namespace

BENCHMARK_MAIN();
