// Drawing whole screens and text, and loading the font pair. The screens
// that end in a key wait get their key at once from the replay backend, so
// each iteration is one whole redraw of that screen.
#include "bench/bench.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "quorvel/game/game.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/shell/shell.h"
#include "units/vga/vga.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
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

void screen_instruct(benchmark::State& st)
{
    loadgamefont();
    pf_test_endlesskey(' ');
    for (auto _ : st) {
        instruct();
        benchmark::ClobberMemory();
    }
    pf_test_endlesskey(-1);
}
BENCHMARK(screen_instruct);

void screen_gangtable(benchmark::State& st)
{
    loadgamefont();
    pf_test_endlesskey(' ');
    for (auto _ : st) {
        gangtable();
        benchmark::ClobberMemory();
    }
    pf_test_endlesskey(-1);
}
BENCHMARK(screen_gangtable);

// The viewer's first page of a full table: clear, header, 16 lines of
// 32-character names, nine-digit scores and dates, one line highlighted.
void screen_viewer(benchmark::State& st)
{
    fullscores();
    pf_test_endlesskey(key_esc);
    for (auto _ : st) {
        viewhighscores(1, 20);
        benchmark::ClobberMemory();
    }
    pf_test_endlesskey(-1);
    freehi();
    loadgamefont();
}
BENCHMARK(screen_viewer);

// One problem of a game on a cleared screen: the numbers, the problem
// screen, and the answer field drawn, taking Enter, and drawn again.
void screen_problem(benchmark::State& st, int16_t kind, int16_t level, int16_t hex)
{
    loadgamefont();
    if (chdir(scratchdir().c_str()) != 0)  // the answers' journal goes here
        std::abort();
    pf_test_endlesskey(key_enter);
    for (auto _ : st) {
        pf_randomize(4711);
        regneart = kind;
        diff = level;
        diff2 = 0;
        heks = hex;
        desc = hex ? "hexadecimal, 16 problems" : kind >= 4 ? "equations, unlimited" : "very hard level";
        prob = 12;
        score = 98765;
        miss = 1;
        clr(0);
        problem();
        benchmark::ClobberMemory();
    }
    pf_test_endlesskey(-1);
}
BENCHMARK_CAPTURE(screen_problem, addition, 0, 14, 0);
BENCHMARK_CAPTURE(screen_problem, subtraction, 1, 14, 0);
BENCHMARK_CAPTURE(screen_problem, multiplication, 2, 14, 0);
BENCHMARK_CAPTURE(screen_problem, division, 3, 14, 0);
BENCHMARK_CAPTURE(screen_problem, linear, 4, 30, 0);
BENCHMARK_CAPTURE(screen_problem, quadratic, 5, 30, 0);
BENCHMARK_CAPTURE(screen_problem, hexadecimal, 2, 14, 1);
}  // namespace
