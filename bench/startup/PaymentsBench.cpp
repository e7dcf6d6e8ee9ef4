// Purchases against the embedded game server on loopback, headless: from the press of Buy on
// the store's purchase sheet to the new balance on the level screen (the sheet itself opens
// at once; its opening is not measured), and a start whose order-recovery cache holds 100
// paid purchases the server has not confirmed yet (each recovered, verified and granted),
// with frames back to back and paced as the window paces them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/embedded/EmbeddedServer.h"
#include "app/shop/CoinShopScreen.h"
#include "app/shop/PurchaseSheet.h"
#include "app/shop/store/StorePurchasesFile.h"
#include "app/sim/PurchaseRun.h"
#include "app/sim/StartupRun.h"
#include "bus/commerce/OrderCache.h"
#include "bus/commerce/RechargeProductCatalog.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/objects/UserData.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"
#include "server/http/ServerLog.h"
#include "wire/Crypto.h"
#include "wire/PurchaseToken.h"

namespace {

namespace fs = std::filesystem;
using namespace tangle;
using Clock = std::chrono::steady_clock;

constexpr int CachedPurchases = 100;

fs::path FreshDir(const std::string& what) {
    std::random_device random;
    return fs::temp_directory_path() /
           ("tangle-bench-" + what + "-" + std::to_string(random()) + std::to_string(random()));
}

void Quiet() {
    server::SetLogSink([](const std::string&) {});
    host::Log::SetEchoToStderr(false);
}

bool Play(host::Engine& engine, const std::function<bool()>& done, double wallSeconds = 20) {
    auto deadline = Clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        engine.Step(1.f / 60.f);
        std::this_thread::yield();
    }
    return true;
}

int ShownCoins(host::Engine& engine) {
    engine.MakeCurrent();
    host::GameObject* label = host::GameObject::Find(GameplayNames::CoinsLabel);
    auto* text = label ? label->GetComponent<host::ui::Text>() : nullptr;
    std::string digits;
    for (char c : text ? text->text : "")
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? -1 : std::stoi(digits);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_BuyToCoinsShown(benchmark::State& state) {
    Quiet();
    fs::path dir = FreshDir("buy");
    auto embedded = embedded::EmbeddedServer::Start(dir, nullptr);
    host::Engine engine;
    sim::PrepareOnlineEngine(engine, dir, embedded->clientSettingsFile(), nullptr);
    if (!sim::StartupRun(engine, nullptr).Run({}).reachedGame) {
        state.SkipWithError("the start did not reach the game");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        if (!CoinShopScreen::IsOpen()) LevelScreen::Click(engine, GameplayNames::ShopButton);
        engine.Step(1.f / 60.f);
        LevelScreen::Click(engine, "IAPButton");
        if (!Play(engine, [] { return shop::PurchaseSheet::IsOpen(); })) {
            state.SkipWithError("the purchase sheet did not open");
            break;
        }
        const int expected = ShownCoins(engine) + 1000;
        state.ResumeTiming();
        auto pressed = Clock::now();
        LevelScreen::Click(engine, shop::PurchaseSheet::ButtonName(shop::StoreAnswer::Buy));
        if (!Play(engine, [&] { return ShownCoins(engine) == expected; })) {
            state.SkipWithError("the coins were not shown");
            break;
        }
        samples.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
    }
    state.counters["median_ms"] = Median(samples);
    embedded.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_BuyToCoinsShown)->Unit(benchmark::kMillisecond)->Iterations(40);

// A data folder signed in once, whose next start finds `count` paid purchases in the cache,
// each with a genuine token the store never got to report (no order number: recovered).
void CacheUnconfirmedPurchases(const fs::path& dir, const fs::path& clientSettings, int count) {
    std::ifstream in(clientSettings);
    const std::string storeKey = Bus::Json::parse(in).value("devStoreKey", "");
    host::Engine engine;
    host::UseUserStorage(engine, dir, nullptr);
    engine.MakeCurrent();
    const Bus::RechargeProductDefinition* pack =
        Bus::RechargeProductCatalog::Instance().GetProduct(Bus::RechargeType::Coins, 1);
    for (int i = 0; i < count; ++i) {
        Bus::PurchasePayload payload;
        payload.product_id = pack->Id();
        payload.order_id = "GPA.bench-" + Bus::Crypto::RandomHex(8);
        payload.purchase_time = 1;
        payload.nonce = Bus::Crypto::RandomHex(8);
        Bus::PlatformPurchaseRecord record{pack->Id(), Bus::PurchaseToken::Issue(payload, storeKey),
                                           payload.order_id, "PURCHASED", ""};
        Bus::OrderCache::RecordPendingPurchase("", pack, record);
        // The store holds them too, unconsumed, until the server has granted them.
        shop::StoredPurchase owned;
        owned.products = {pack->Id()};
        owned.orderId = payload.order_id;
        owned.purchaseState = 1;
        owned.purchaseToken = record.PurchaseToken;
        owned.purchaseTime = 1;
        shop::StorePurchasesFile(dir / shop::StorePurchasesFile::FileName).Update([&](auto& list) {
            list.push_back(owned);
        });
    }
    host::PlayerPrefs::Save();
}

void BM_StartRecoveringCachedPurchases(benchmark::State& state) {
    Quiet();
    long long frames = 0;
    int granted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path dir = FreshDir("recover");
        auto embedded = embedded::EmbeddedServer::Start(dir, nullptr);
        {
            host::Engine first;
            sim::PrepareOnlineEngine(first, dir, embedded->clientSettingsFile(), nullptr);
            sim::StartupRun(first, nullptr).Run({});
            host::PlayerPrefs::Save();
        }
        CacheUnconfirmedPurchases(dir, embedded->clientSettingsFile(), int(state.range(0)));
        host::Engine engine;
        sim::PrepareOnlineEngine(engine, dir, embedded->clientSettingsFile(), nullptr);
        state.ResumeTiming();

        sim::StartupPolicy paced;
        paced.wallFrameSeconds = state.range(1) ? 1.0 / 60.0 : 0;
        sim::StartupOutcome outcome = sim::StartupRun(engine, nullptr).Run(paced);

        state.PauseTiming();
        frames = outcome.frames;
        engine.MakeCurrent();
        granted = (sim::CoinBalance() - 100) / 1000;
        if (granted != state.range(0) || !Bus::OrderCache::Load().pendingPurchases.empty())
            state.SkipWithError("purchases were left in the cache");
        embedded.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
        state.ResumeTiming();
    }
    state.counters["frames"] = double(frames);
    state.counters["granted"] = granted;
}
// /cached/paced: paced 1 runs the frames at 60 a second, as the window does; the start with
// nothing cached is what recovery comes on top of.
BENCHMARK(BM_StartRecoveringCachedPurchases)
    ->Args({CachedPurchases, 0})
    ->Args({0, 1})
    ->Args({CachedPurchases, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
