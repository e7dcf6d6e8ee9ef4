// A headless client signed in to the real game server (in-process, loopback), with the order
// recovery service over a reward adapter that keeps coins and items in the preference store,
// the packaged catalogue and the shop's coin packs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "../bus_client/ClientWorld.h"
#include "../integration/LoopbackGameServer.h"
#include "app/shop/CoinPacks.h"
#include "bus/commerce/OrderCache.h"
#include "bus/commerce/OrderRecoveryService.h"
#include "bus/server/GameServerApi.h"
#include "bus/views/Utility.h"
#include "host/store/Prefs.h"
#include "server/Server.h"
#include "server/http/ServerLog.h"
#include "server/store/SqliteStore.h"
#include "wire/DevIdentityToken.h"
#include "wire/PurchaseToken.h"

namespace payments_testing {

// Coins and items straight into the preference store, as the game's managers keep them.
struct StoreRewardAdapter : Bus::IGameRewardAdapter {
    // Counts grants rather than coins, so a repeated grant shows even where a balance was reset.
    int applied = 0;
    std::function<void()> duringReward; // runs after the coins were written
    // Adds to whatever is stored, so a second call with the same grant pays again; granting once
    // is the caller's duty. The hook runs when coins and items are written but before the caller
    // learns of success.
    bool ApplyReward(const Bus::RewardGrantData& grant) override {
        host::PlayerPrefs::SetInt("CoinsAmount", Coins() + grant.Coins);
        for (const auto& [key, count] : grant.ItemCounts)
            host::PlayerPrefs::SetInt(key, host::PlayerPrefs::GetInt(key) + count);
        ++applied;
        if (duringReward) duringReward();
        return true;
    }
    // The default is never written by itself: an empty or cleared store reads 100, and a first
    // grant of 1000 stores 1100.
    static int Coins() { return host::PlayerPrefs::GetInt("CoinsAmount", 100); }
};

// Settings, config, dir and server come from the LoopbackGameServer base, which is constructed
// before the members below, so api can be built from config. A test's calls go through api or
// recovery, and world is pumped until their callbacks have answered.
class PaymentsWorld : public ::testing::Test, protected tangle::testing::LoopbackGameServer {
  protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp, so no sign-in is tried without a server.
        ASSERT_TRUE(StartServer("payments"));
        SignIn("player-1");
    }

    void TearDown() override { StopServer(); }

    // Mints the identity token itself with the key from the server's own settings. The audience
    // has to be the configured client id, and the nonce goes both into the token and beside it in
    // the request. The token is valid for ten minutes.
    void SignIn(const std::string& subject) {
        Bus::DevIdentityClaims claims;
        claims.aud = settings.webClientId;
        claims.sub = subject;
        claims.name = subject;
        claims.nonce = "nonce-" + subject;
        claims.iat = Bus::Utility::GetCurTimeStamp();
        claims.exp = claims.iat + 600;
        auto auth = Run<Bus::AuthResponseData>([&](auto done) {
            api.AuthenticateWithGoogle(world.runner,
                                       {Bus::DevIdentityToken::Mint(claims, settings.identityKey),
                                        claims.nonce, subject, true},
                                       done);
        });
        ASSERT_TRUE(auth.Success) << Bus::StrOrEmpty(auth.ErrorMessage) << auth.RawBody;
        // Later calls through api rely on this session, so sign-in has to come before any order is
        // created.
        session.UpdateFromAuth(&*auth.Data);
    }

    // Turns a callback call into a return value: start launches the request with a callback that
    // fills result, and the world is pumped until it has. Without an answer the test is marked as
    // failed, yet the caller still gets a failed result rather than an empty optional.
    template <class T, class Start> Bus::ServiceResult<T> Run(Start start) {
        std::optional<Bus::ServiceResult<T>> result;
        start([&](Bus::ServiceResult<T> r) { result = std::move(r); });
        EXPECT_TRUE(world.Pump([&] { return result.has_value(); }));
        return result ? std::move(*result) : Bus::ServiceResult<T>::Fail("no answer", 0, "");
    }

    std::string CreateOrder(const std::string& productId) {
        Bus::RechargeCreateRequest request;
        request.product_id = productId;
        auto created = Run<Bus::RechargeCreateResponseData>(
            [&](auto done) { api.CreateRechargeOrder(world.runner, request, done); });
        EXPECT_TRUE(created.Success) << created.RawBody;
        // A failed creation is reported above and gives an empty order number.
        return created.Data ? Bus::StrOrEmpty(created.Data->order_no) : "";
    }

    // A purchase as the store reports it, with a token the server verifies.
    Bus::PlatformPurchaseRecord StorePurchase(const std::string& productId,
                                              const std::string& orderNo,
                                              int state = Bus::PurchaseToken::Purchased,
                                              const std::string& storeOrderId = "") {
        // Shared by all tests in the process. A call without a store order id takes two numbers,
        // first "GPA.test-1" and then nonce "n2"; a call with one takes only the nonce. The nonce
        // makes tokens differ even for the same purchase.
        static int serial = 0;
        Bus::PurchasePayload payload;
        payload.product_id = productId;
        payload.order_id =
            storeOrderId.empty() ? "GPA.test-" + std::to_string(++serial) : storeOrderId;
        payload.obfuscated_account_id = orderNo;
        payload.purchase_state = state;
        // Seconds to milliseconds.
        payload.purchase_time = Bus::Utility::GetCurTimeStamp() * 1000;
        payload.nonce = "n" + std::to_string(++serial);
        return {productId, Bus::PurchaseToken::Issue(payload, settings.storeKey), payload.order_id,
                Bus::PurchaseStateName(state), orderNo};
    }

    // The pointer belongs to the catalogue, and is null for a slot that sells nothing. The world's
    // engine is made current before the shared catalogue is asked for.
    const Bus::RechargeProductDefinition* Product(int slot) {
        world.engine.MakeCurrent();
        return Bus::RechargeProductCatalog::Instance().GetProduct(Bus::RechargeType::Coins, slot);
    }

    // The optional tells "answered false" from "never answered": both return false, but only the
    // second fails the test.
    bool Resolve(const std::string& orderNo, const std::string& token) {
        std::optional<bool> resolved;
        recovery.ResolvePendingPurchase(*world.runner, orderNo, token,
                                        [&](bool r) { resolved = r; });
        EXPECT_TRUE(world.Pump([&] { return resolved.has_value(); }));
        return resolved.value_or(false);
    }

    // Reads the server's database file directly, so it counts what was stored, whatever the client
    // was told. Orders that were created but not paid are left out.
    size_t ServerGrants() {
        std::string error;
        auto store = tangle::server::SqliteStore::Open(dir / "server.db", &error);
        size_t paid = 0;
        for (const auto& order : store->Orders())
            paid += order.status == "paid";
        return paid;
    }

    // Members are built in this order, and each uses those above it: api needs world and session,
    // rewards needs adapter, recovery needs api and rewards.
    testing_client::ClientWorld world;
    Bus::JwtSession session;
    Bus::GameServerApi api{config, world.transport, session};
    StoreRewardAdapter adapter;
    Bus::RewardService rewards{&adapter};
    // The reasons for saving, in the order in which recovery gave them.
    std::vector<std::string> saves;
    Bus::OrderRecoveryService recovery{
        api, rewards, [this](const std::string& reason) { saves.push_back(reason); },
        &tangle::CoinPacks::TryGetCoinAmountForSlot};
};

} // namespace payments_testing
