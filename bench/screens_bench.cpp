// Drawing whole screens and text, and loading the font pair.
#include "platform/platform.h"
#include "platform/testing.h"
#include "quorvel/shell/shell.h"
#include "units/vga/vga.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
// The game's font pair, loaded once from the build's program directory.
void loadgamefont()
{
    static bool done = false;
    if (done)
        return;
    if (chdir(QUORVEL_BIN_DIR) != 0 || initfont("QUORFONT", 0) != 0)
        std::abort();
    setgmode(19);
    setfontcol(0, 18);
    setfontcol(1, 21);
    setfontcol(2, 25);
    setfontcol(3, 27);
    done = true;
}

void font_load(benchmark::State& st)
{
    loadgamefont();
    for (auto _ : st)
        benchmark::DoNotOptimize(initfont("QUORFONT", 1));
    closefont(1);
    initfont("QUORFONT", 0);
}
BENCHMARK(font_load);

void text_gprintfPerCharacter(benchmark::State& st)
{
    loadgamefont();
    const std::string line = "Your task is simple: As fast as possible you must solve the mathematical";
    for (auto _ : st) {
        setkoord(0, 50);
        gprintf(line);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(line.size()));
}
BENCHMARK(text_gprintfPerCharacter);

void screen_menu(benchmark::State& st)
{
    loadgamefont();
    for (auto _ : st) {
        mainmenu();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(screen_menu);
}
