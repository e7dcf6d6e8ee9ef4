// Sealing and opening a server token.
#include <benchmark/benchmark.h>

#include "host/store/SecureStorage.h"

namespace {

// The storage and the 400-byte token are made once; each iteration then measures a seal and the
// opening of its result together.
void BM_SealAndOpenToken(benchmark::State& state) {
    auto storage = host::SecureStorage::Ephemeral();
    const std::string token(400, 't');
    for (auto _ : state) {
        auto opened = storage->Open(storage->Seal(token));
        benchmark::DoNotOptimize(opened);
    }
    state.counters["token_bytes"] = double(token.size());
}
BENCHMARK(BM_SealAndOpenToken);

} // namespace
