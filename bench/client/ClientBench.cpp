// The online client's costs: signed requests through the frame loop against a loopback
// server, and reading plus normalizing a large legal bundle.
#include <benchmark/benchmark.h>

#include "ScriptedHttpServer.h"
#include "bus/network/HttpNetworkClient.h"
#include "bus/server/GameServerApi.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"

namespace {

// Two benchmarks share this code. The first sends signed Redeem calls one after another: each is
// started on a runner component, then the engine is stepped until the callback sets a flag, so the
// measured time includes the frame loop that brings the answer back. The second builds a legal
// bundle once as JSON text and times reading it into an envelope and normalizing the result.
// Runner has no behaviour of its own and exists only as the component the requests start on.
class Runner : public host::ComponentOf<Runner> {};

void BM_SequentialSignedRequests(benchmark::State& state) {
    const int requests = static_cast<int>(state.range(0));
    host::LogCapture quiet;
    testing_http::ScriptedHttpServer server;
    server.Reply(testing_http::ScriptedReply::Json(R"({"code":0,"data":{"reward":{"coins":5}}})"));
    host::Engine engine;
    Bus::HttpNetworkClient transport;
    Bus::GoogleSdkLocalConfig config;
    config.gameServerBaseUrl = server.BaseUrl();
    config.appId = "bench-app";
    config.appSecret = "bench-secret";
    Bus::JwtSession session{"bench-token", "u", "n", 4102444800};
    Bus::GameServerApi api(config, transport, session);
    auto* runner = host::GameObject::Create("Runner")->AddComponent<Runner>();

    long long frames = 0;
    int failures = 0;
    for (auto _ : state) {
        for (int i = 0; i < requests; ++i) {
            bool done = false;
            // The callback writes to locals by reference. That holds because the loop below does
            // not leave this iteration until done is set.
            api.Redeem(runner, {"GIFT"}, [&](Bus::ServiceResult<Bus::RedeemResponseData> r) {
                if (!r.Success) ++failures;
                done = true;
            });
            while (!done) {
                engine.Step(1.f / 60.f);
                ++frames;
                // Skipped once the answer is in, so the frame that finishes a request adds no
                // further wait.
                if (!done) transport.WaitForActivity(50);
            }
        }
    }
    // With the argument 1000 and three iterations this is 3000 requests, and kIsRate divides it by
    // the elapsed time.
    double total = double(state.iterations()) * requests;
    state.counters["requests_per_second"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["frames_per_request"] = double(frames) / total;
    state.counters["failures"] = failures;
    state.counters["requests"] = requests;
}
BENCHMARK(BM_SequentialSignedRequests)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bundle in the older two-document form, no ids or checksums: normalization does it all.
std::string LargeLegalBundle(size_t targetBytes) {
    Bus::Json blocks = Bus::Json::array();
    // The limit for 200 KB is 204800 * 10 / 73, about 28,050 bytes of section text. Six copies of
    // that make some 168,000 bytes, and the keys bring the whole close to the target.
    std::string body;
    // Each section appears three times per document (raw text, block text, run text), and
    // there are two documents; JSON keys add about a fifth.
    for (int i = 0; body.size() < targetBytes * 10 / 73; ++i) {
        std::string text = "Section " + std::to_string(i) +
                           ": the player agrees to play fair, to keep the account safe and "
                           "to respect other players — règles élémentaires.";
        body += text;
        blocks.push_back({{"type", i % 5 == 0 ? "heading" : "paragraph"},
                          {"level", 1 + i % 3},
                          {"text", text},
                          {"runs", {{{"text", text}, {"bold", i % 2 == 0}}}}});
    }
    Bus::Json doc = {{"title", "Terms"}, {"raw_text", body}, {"blocks", blocks}};
    Bus::Json data = {{"terms_of_service", doc}, {"privacy_policy", doc}};
    return Bus::Json({{"code", 0}, {"data", data}}).dump();
}

void BM_ParseAndNormalizeLegalBundle(benchmark::State& state) {
    const std::string text = LargeLegalBundle(200 * 1024);
    for (auto _ : state) {
        auto envelope = Bus::ReadJson<Bus::ApiEnvelope<Bus::LoginLegalBundleResponseData>>(text);
        // Each pass normalizes a freshly parsed bundle, never one that has already been
        // normalized.
        Bus::NormalizeLoginLegalBundle(envelope.value->data);
        benchmark::DoNotOptimize(envelope.value->data->policy_set_id);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["bundle_bytes"] = double(text.size());
}
BENCHMARK(BM_ParseAndNormalizeLegalBundle)->Unit(benchmark::kMillisecond);

} // namespace
