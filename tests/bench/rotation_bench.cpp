// A pick on large lists, and reading a large cache.
#include <benchmark/benchmark.h>

#include "data/local_files.h"
#include "tests/support/fake_platform.h"

using namespace lumivale;
using namespace lumivale::testing;

// Times pick_next on a started tray, and load_local_words on a cache that save_words_cache wrote
// before the timing began.
static void BM_PickNext(benchmark::State& state) {
    Harness h;
    h.write_words(Json{{"words", numbered_words(static_cast<std::size_t>(state.range(0)))}}.dump());
    auto& tray = h.start();
    std::size_t n = 0;
    for (auto _ : state) {
        tray.pick_next();
        // Run inside the timed loop, so its cost is part of the figure.
        if (++n % 256 == 0) h.fake.ui.run_pending();  // the posted refreshes
    }
    // What the last full 256 left over: after 1000 picks, the work of the final 232.
    h.fake.ui.run_pending();
}
BENCHMARK(BM_PickNext)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

static void BM_LoadCache(benchmark::State& state) {
    ScratchDirs dirs;
    save_words_cache(dirs.places(), numbered_words(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        WordList list = load_local_words(dirs.places(), WordList::array());
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_LoadCache)->Arg(100000)->Unit(benchmark::kMillisecond);
