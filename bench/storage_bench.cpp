// Preference store costs: a cached read, a durable write, and a write skipped because nothing changed.
#include "platform/base/log.h"
#include "platform/storage/preferences.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

// A store in a fresh directory under the temp directory (set TMPDIR to measure another disk).
class BenchStore {
public:
    BenchStore() {
        // mkdtemp replaces the six X characters in this very string, so the folder's name can be
        // read from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "runfire-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
        prefs = std::make_unique<rt::Preferences>(dir / rt::Preferences::kFileName, log);
    }
    ~BenchStore() {
        // The store goes first, so that nothing still uses the folder when it is removed.
        prefs.reset();
        std::error_code ec;
        // The error_code form reports failure without throwing, which matters in a destructor.
        std::filesystem::remove_all(dir, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    rt::Preferences& Prefs() { return *prefs; }

private:
    std::filesystem::path dir;
    // Declared before the store, so the log is built first and outlives it.
    rt::Log log;
    std::unique_ptr<rt::Preferences> prefs;
};

void BM_PreferenceRead(benchmark::State& state) {
    BenchStore store;
    // Fills the store before timing starts, so the read looks up one key among 100.
    for (int i = 0; i < 100; ++i)
        store.Prefs().SetInt("key" + std::to_string(i), i);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Prefs().GetInt("key42", 0));
}
BENCHMARK(BM_PreferenceRead)->Unit(benchmark::kMicrosecond);

void BM_PreferenceWrite(benchmark::State& state) {
    BenchStore store;
    // Incremented before each write, so every value differs from the stored one and no write is
    // skipped as unchanged.
    int32_t value = 0;
    for (auto _ : state)
        store.Prefs().SetInt("volume", ++value);
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

void BM_PreferenceWriteUnchanged(benchmark::State& state) {
    BenchStore store;
    // This first write stays outside the timed loop, so each timed one finds 7 already stored.
    store.Prefs().SetInt("volume", 7);
    for (auto _ : state)
        store.Prefs().SetInt("volume", 7);
}
BENCHMARK(BM_PreferenceWriteUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
