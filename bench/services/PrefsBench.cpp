// The preference store: one durable write (a committed transaction) and one read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "host/store/Prefs.h"

namespace {

// A store in a directory of its own, so that each benchmark starts from an empty file.
struct StoreFile {
    std::filesystem::path dir;
    std::unique_ptr<host::PreferenceStore> store;
    StoreFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tangle-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string and not a constant.
        dir = mkdtemp(pattern.data());
        store = host::PreferenceStore::OpenFile(dir / "prefs.db", nullptr);
    }
    ~StoreFile() {
        // The store is released before its directory is deleted from under it.
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_PrefsSetIntOnDisk(benchmark::State& state) {
    StoreFile f;
    // Counting up makes every write store a new value.
    int i = 0;
    for (auto _ : state)
        f.store->SetInt("CoinsAmount", ++i);
    state.counters["keys"] = 1;
}
BENCHMARK(BM_PrefsSetIntOnDisk);

void BM_PrefsSetStringThenSave(benchmark::State& state) {
    StoreFile f;
    std::string cache(2000, 'x');
    for (auto _ : state) {
        f.store->SetString("google_sdk_order_cache", cache);
        f.store->Save();
    }
    state.counters["value_bytes"] = double(cache.size());
}
BENCHMARK(BM_PrefsSetStringThenSave);

void BM_PrefsGetInt(benchmark::State& state) {
    StoreFile f;
    // Fills the store so that the lookup has 99 other keys around it.
    for (int i = 0; i < 100; ++i)
        f.store->SetInt("key" + std::to_string(i), i);
    // Built outside the loop to keep string construction out of the measured read.
    const std::string key = "key42";
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store->GetInt(key));
    state.counters["keys"] = 100;
}
BENCHMARK(BM_PrefsGetInt);

} // namespace
