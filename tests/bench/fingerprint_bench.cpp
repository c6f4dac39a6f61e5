// How the program tells a fetched list from the one in use: the fingerprint
// of the fetched list against the stored one. Two lists of 100,000 entries
// that are equal: the second has the entries in another order and white
// space around the words, so its fingerprint is built, sorted and compared
// in full. Both lists are parsed from JSON text, as the program gets them
// from the cache and the endpoint.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "data/refresh.h"

using namespace lumivale;

namespace {

Json entry(std::size_t i, const char* pad) {
    return Json{{"word", pad + ("語彙" + std::to_string(i)) + pad},
                {"url", "https://example.org/examples?q=" + std::to_string(i)},
                {"reading", "ごい"}};
}

bool same_as_stored(const std::string& stored, const WordList& fresh) { return words_fingerprint(fresh) == stored; }

void BM_SameFingerprint(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    Json in_order = Json::array(), shuffled = Json::array();
    for (std::size_t i : order) in_order.push_back(entry(i, ""));
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (std::size_t i : order) shuffled.push_back(entry(i, "\u3000"));
    const std::string stored = words_fingerprint(Json::parse(in_order.dump()));
    const WordList fresh = Json::parse(shuffled.dump());
    if (!same_as_stored(stored, fresh)) state.SkipWithError("lists differ");
    for (auto _ : state) benchmark::DoNotOptimize(same_as_stored(stored, fresh));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The fetched list holds the same entries in another order, added one by
// one, as a list grows while it is read.
void BM_SameFingerprintScattered(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    WordList a = WordList::array();
    for (std::size_t i : order) a.push_back(entry(i, ""));
    const std::string stored = words_fingerprint(a);
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    WordList fresh = WordList::array();
    for (std::size_t i : order) fresh.push_back(entry(i, ""));
    if (!same_as_stored(stored, fresh)) state.SkipWithError("lists differ");
    for (auto _ : state) benchmark::DoNotOptimize(same_as_stored(stored, fresh));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_SameFingerprint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameFingerprintScattered)->Arg(100000)->Unit(benchmark::kMillisecond);
