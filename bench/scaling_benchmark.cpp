// The present's own work, without the window system: the palette
// conversion of the 320x200 screen (the floor every present pays) and the
// scaler into a 32-bit picture, at 960x720 (the window) and 1280x960 (the
// picture in fullscreen on 1280x1024), for each scaling.
//   build/bin/quorvel_scaling_bench
#include "platform/common/scale.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
uint8_t screen[64000];
uint32_t palette[256];

void setup()
{
    for (int i = 0; i < 64000; i++)
        screen[i] = uint8_t(i * 7 + i / 320 * 13);
    for (int i = 0; i < 256; i++)
        palette[i] = 0xFF000000u | uint32_t(i * 0x010203);
}

void floor_paletteconversion(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        scale_convert(screen, palette);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(floor_paletteconversion);

void present_scale(benchmark::State& state)
{
    setup();
    const int scaling = int(state.range(0)), w = int(state.range(1)), h = int(state.range(2));
    const scale_rect at = scale_picture(w, h, scaling);
    std::vector<uint32_t> out(size_t(w) * h);
    for (auto _ : state) {
        scale_convert(screen, palette);
        scale_draw(scaling, reinterpret_cast<uint8_t*>(out.data() + size_t(at.y) * w + at.x), w * 4, at.w, at.h);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(scale_name(scaling)) + " " + std::to_string(at.w) + "x" + std::to_string(at.h));
}
BENCHMARK(present_scale)
    ->Args({scale_nearest, 960, 720})
    ->Args({scale_smooth, 960, 720})
    ->Args({scale_sharp, 960, 720})
    ->Args({scale_nearest, 1280, 1024})
    ->Args({scale_smooth, 1280, 1024})
    ->Args({scale_sharp, 1280, 1024})
    ->Args({scale_smooth, 1920, 1080});
}  // namespace

BENCHMARK_MAIN();
