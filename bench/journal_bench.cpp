// The journal: what one answer's line costs (made and appended to the file,
// which is opened, written once and closed every time) beside what drawing
// the next problem costs.
#include "bench/bench.h"
#include "platform/platform.h"
#include "quorvel/game/game.h"
#include "quorvel/game/state.h"
#include "quorvel/journal/journal.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// An addition at the top difficulty in the middle of a game, in the
// scratch directory with no journal yet.
void midgame()
{
    loadgamefont();
    if (chdir(scratchdir().c_str()) != 0)
        std::abort();
    std::remove(journalname);
    pf_randomize(4711);
    regneart = 0;
    diff = 14;
    diff2 = 0;
    heks = 0;
    desc = "very hard level";
    prob = 12;
    score = 98765;
    miss = 1;
    timer = 37;
    jourmode = '3';
    jourgame.clear();
    makeproblem();
}

void journal_answer(benchmark::State& st)
{
    midgame();
    for (auto _ : st)
        journalanswer("12345", true, 427);
    std::remove(journalname);
}
BENCHMARK(journal_answer)->UseRealTime();

void journal_nextproblem(benchmark::State& st)
{
    midgame();
    for (auto _ : st) {
        makeproblem();
        showproblem();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(journal_nextproblem);
}  // namespace
