// A pick on lists of 10 to 1,000,000 entries, on a fresh start and after 50
// replacements of the list; reading a large cache.
#include <benchmark/benchmark.h>

#include "data/local_files.h"
#include "tests/support/fake_platform.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

// `n` short entries with distinct ids, `tag` in each word: a million of
// them stay below the bound of a file that is read.
WordList short_words(std::size_t n, const std::string& tag) {
    Json list = Json::array();
    for (std::size_t i = 0; i < n; ++i) list.push_back(Json{{"word", tag + std::to_string(i)}, {"url", "u"}});
    return list;
}

void picks(benchmark::State& state, int refreshes) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Harness h;
    h.write_words(Json{{"words", short_words(n, "w")}}.dump());
    auto& tray = h.start();
    if (tray.words_in_use()->list.size() != n) {
        state.SkipWithError("the list was not read");
        return;
    }
    for (int i = 0; i < refreshes; ++i) {
        tray.apply_words_if_changed(short_words(n, i % 2 == 0 ? "v" : "w"));
        h.fake.ui.run_pending();
    }
    std::size_t done = 0;
    for (auto _ : state) {
        tray.pick_next();
        if (++done % 256 == 0) h.fake.ui.run_pending();  // the posted refreshes
    }
    h.fake.ui.run_pending();
}

// Each runs once, for a fixed number of picks: the set-up of a million
// entries and 50 refreshes is paid once, not once per trial run.
void BM_PickNext(benchmark::State& state) { picks(state, 0); }
void BM_PickNextAfter50Refreshes(benchmark::State& state) { picks(state, 50); }

}  // namespace

// 10 to 1,000,000 entries, a fixed number of picks each.
static void list_sizes(benchmark::internal::Benchmark* b) {
    for (const int n : {10, 1000, 100000, 1000000}) b->Arg(n);
    b->Iterations(1000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PickNext)->Apply(list_sizes);
BENCHMARK(BM_PickNextAfter50Refreshes)->Apply(list_sizes);

static void BM_LoadCache(benchmark::State& state) {
    ScratchDirs dirs;
    save_words_cache(dirs.places(), numbered_words(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        WordList list = load_local_words(dirs.places(), WordList::array());
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_LoadCache)->Arg(100000)->Unit(benchmark::kMillisecond);
