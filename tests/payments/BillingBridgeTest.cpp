// The billing bridge over the real desktop store, installed as the engine's billing library:
// every call goes through the library's client surface and every answer comes back on the
// store's thread, through the dispatcher, to the main thread. Prices, the store's answers,
// payments that clear later, owned and consumed products, a lost connection, products the
// store does not sell, and a build without any library.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <thread>

#include "StoreWorld.h"
#include "bus/billing/GooglePlayBillingBridge.h"
#include "bus/commerce/RechargeProductDefinition.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

using namespace tangle::shop;
using namespace store_testing;
using Bridge = Bus::GooglePlayBillingBridge;

namespace {

// An empty component. The bridge's calls take a component as their first argument, and the tests
// need nothing more of it than to exist.
class BridgeRunner : public host::ComponentOf<BridgeRunner> {};

// One engine, one store and one bridge, with helpers that turn the bridge's callbacks into return
// values: a helper starts a call, keeps the callback's answer in an optional and lets Play run
// until it is filled. Member order matters. Members are built from top to bottom and destroyed in
// reverse, so the bridge goes before the store, and both go before the engine and the folder that
// holds the store's file.
struct BridgeWorld {
    explicit BridgeWorld(bool withStore = true) {
        if (withStore) {
            // The tests change `answer` after the world is built and expect the next sheet to
            // follow it, so the options have to refer to the member and not to its value at this
            // moment.
            DesktopBillingStore::Options options = StoreOptions(dir.StoreFile(), answer);
            // Saved first because the wrapper below replaces it and still has to call it. The
            // count in `sheets` is how the tests tell a new sale from a recovered purchase.
            auto present = options.presentSheet;
            options.presentSheet = [this, present](const SheetRequest& request, auto choose) {
                ++sheets;
                present(request, std::move(choose));
            };
            // The bridge already exists here, as members are built before the constructor's body
            // runs, so it has to find the library when it is used and not when it is built.
            store = DesktopBillingStore::Register(engine, options);
        }
    }

    // Makes the definition on first use, so a test can buy a product it never passed to
    // Initialize. Asked again for the same id, it gives the same pointer.
    const Bus::RechargeProductDefinition* Pack(const std::string& productId) {
        for (const auto& pack : packs)
            if (pack.Id() == productId) return &pack;
        Bus::RechargeProductDefinition& pack = packs.emplace_back();
        pack.ProductId = productId;
        pack.Key = productId;
        pack.Enabled = true;
        return &pack;
    }

    // Lets the store's thread and the main thread's dispatcher take turns until done holds.
    bool Play(const std::function<bool()>& done) {
        // `done` is checked before each round, so an answer that is already there costs no frame.
        // Flush comes before Step so that what the store's thread hands over can run on the main
        // thread in the same round. The limit is 200/60, about 3.3 seconds of engine time, after
        // which a missing answer fails the check instead of stepping on forever.
        for (int i = 0; i < 200 && !done(); ++i) {
            if (store) store->Flush();
            engine.Step(1.f / 60.f);
        }
        // Asked once more, because the last round may be the one that brought the answer.
        return done();
    }

    std::pair<bool, std::string> Initialize(const std::vector<std::string>& productIds) {
        std::vector<const Bus::RechargeProductDefinition*> products;
        for (const auto& id : productIds)
            products.push_back(Pack(id));
        std::optional<std::pair<bool, std::string>> outcome;
        bridge.Initialize(*runner, products, [&](bool ok, const std::string& message) {
            outcome.emplace(ok, message);
        });
        EXPECT_TRUE(Play([&] { return outcome.has_value(); })) << "initialization never ended";
        // Without an answer the check above has already failed the test; the fallback lets it go
        // on with a plain failed result instead of reading an empty optional.
        return outcome.value_or(std::pair{false, "no answer"});
    }

    Bus::PlatformPurchaseResult Buy(const std::string& productId, const std::string& accountId) {
        std::optional<Bus::PlatformPurchaseResult> result;
        bridge.Purchase(*runner, Pack(productId), accountId,
                        [&](const Bus::PlatformPurchaseResult& r) {
                            EXPECT_EQ(std::this_thread::get_id(), mainThread)
                                << "the bridge answers on the main thread";
                            result = r;
                        });
        EXPECT_TRUE(Play([&] { return result.has_value(); })) << "the purchase never ended";
        return result.value_or(Bus::PlatformPurchaseResult{});
    }

    std::vector<Bus::PlatformPurchaseRecord> Restore() {
        std::optional<std::vector<Bus::PlatformPurchaseRecord>> restored;
        // The list may arrive inside this very call, as it does when the bridge is not ready; Play
        // then finds it at its first check and runs no frame.
        bridge.RestorePurchases(*runner, [&](const auto& list) { restored = list; });
        EXPECT_TRUE(Play([&] { return restored.has_value(); }));
        return restored.value_or(std::vector<Bus::PlatformPurchaseRecord>{});
    }

    // Talks to the store directly, past the bridge, and waits on the recorder without stepping the
    // engine, as this answer does not pass through the dispatcher. It needs a world with a store.
    // A failed ASSERT returns from this helper alone, so the calling test still goes on.
    void Consume(const std::string& token) {
        auto heard = std::make_shared<Recorder>();
        store->consumeAsync(BL::ConsumeParams::newBuilder().setPurchaseToken(token).build(), heard);
        ASSERT_TRUE(heard->WaitFor(1));
        ASSERT_EQ(heard->Last().code, BL::Ok);
    }

    // The world is built on the thread that runs the test and steps the engine, so this is the id
    // Buy's callback must match.
    const std::thread::id mainThread = std::this_thread::get_id();
    // Stands above the engine and the bridge, so it is there before they are built and until they
    // are destroyed.
    host::LogCapture log;
    TempFolder dir;
    StoreAnswer answer = StoreAnswer::Buy;
    int sheets = 0;
    host::Engine engine;
    // Must stay below `engine`: Create is passed no engine and relies on one being there already.
    BridgeRunner* runner = host::GameObject::Create("Runner")->AddComponent<BridgeRunner>();
    std::shared_ptr<DesktopBillingStore> store;
    // A deque because Pack hands out pointers to its elements. Adding at the end of a deque leaves
    // them valid, while a vector may move its elements when it grows.
    std::deque<Bus::RechargeProductDefinition> packs;
    Bridge bridge{host::NativePlugins::Of(engine)};
};

const std::vector<std::string> ThreePacks = {"coins_pack_1", "coins_pack_2", "coins_pack_3"};

} // namespace

TEST(GooglePlayBillingBridge, PricesLoadFromTheStoreAndAPurchaseComesBackWithItsAccountId) {
    BridgeWorld w;
    EXPECT_FALSE(w.bridge.IsReady());
    std::vector<std::string> asked = ThreePacks;
    // Five ids are passed in, and the bridge has to bring them down to three before it asks the
    // store; both log lines below show the count 3.
    asked.insert(asked.begin() + 1, "coins_pack_1"); // a repeat
    asked.push_back("");                             // no product id
    EXPECT_EQ(w.Initialize(asked), std::pair(true, std::string()));
    EXPECT_TRUE(w.bridge.IsReady());
    EXPECT_TRUE(w.log.Contains("GooglePlayBillingBridge: initialize requested. productCount=3 "
                               "productIds=[coins_pack_1, coins_pack_2, coins_pack_3]"));
    EXPECT_TRUE(w.log.Contains("GooglePlayBillingBridge: product details response received. "
                               "responseCode=0 debugMessage=<empty> requestedCount=3 "
                               "returnedCount=3 unfetchedCount=0"));
    EXPECT_EQ(w.bridge.GetLocalizedPrice("coins_pack_1"), "$0.99");
    EXPECT_EQ(w.bridge.GetLocalizedPrice("coins_pack_3"), "$9.99");
    EXPECT_EQ(w.bridge.GetLocalizedPrice("coins_pack_4"), "") << "not asked for";

    Bus::PlatformPurchaseResult bought = w.Buy("coins_pack_2", "TO-order-1");
    ASSERT_TRUE(bought.Success) << bought.ErrorMessage;
    EXPECT_FALSE(bought.AlreadyOwned);
    ASSERT_TRUE(bought.Purchase);
    EXPECT_EQ(bought.Purchase->ProductId, "coins_pack_2");
    EXPECT_EQ(bought.Purchase->PurchaseState, "PURCHASED");
    EXPECT_EQ(bought.Purchase->ObfuscatedAccountId, "TO-order-1");
    EXPECT_FALSE(bought.Purchase->OrderId.empty());
    // Read from the store's own records, so the token the bridge reported is compared with what
    // was really bought.
    auto owned = w.store->OwnedPurchases();
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].purchaseToken, bought.Purchase->PurchaseToken);
    EXPECT_EQ(w.sheets, 1);
}

// Success means that there is a purchase record, not that it is paid: "Pay later" succeeds with a
// PENDING record, so a caller has to read PurchaseState as well. Cancel and Decline both fail
// without a record and differ in UserCancelled and the message.
TEST(GooglePlayBillingBridge, EachAnswerOnTheStoresSheetEndsThePurchaseWithItsOwnResult) {
    struct Case {
        StoreAnswer answer;
        bool success;
        bool userCancelled;
        const char* state; // of the record; "" without one
        std::string message;
    };
    const Case cases[] = {
        {StoreAnswer::Buy, true, false, "PURCHASED", ""},
        {StoreAnswer::PayLater, true, false, "PENDING", ""},
        {StoreAnswer::Cancel, false, true, "", Bridge::CancelledMessage},
        {StoreAnswer::Decline, false, false, "", DesktopBillingStore::DeclinedMessage},
    };
    for (const auto& c : cases) {
        // A new world for each case: a coins_pack_1 bought in an earlier one would be owned
        // already and open no sheet.
        BridgeWorld w;
        ASSERT_TRUE(w.Initialize(ThreePacks).first);
        w.answer = c.answer;
        Bus::PlatformPurchaseResult result = w.Buy("coins_pack_1", "TO-1");
        SCOPED_TRACE(::testing::Message() << "answer " << int(c.answer));
        EXPECT_EQ(result.Success, c.success);
        EXPECT_EQ(result.UserCancelled, c.userCancelled);
        EXPECT_FALSE(result.AlreadyOwned);
        EXPECT_EQ(result.ErrorMessage, c.message);
        EXPECT_EQ(result.Purchase ? result.Purchase->PurchaseState : "", c.state);
        // The pending purchase counts too, as the store lists it before it is paid.
        EXPECT_EQ(w.store->OwnedPurchases().size(), c.success ? 1u : 0u);
    }
}

TEST(GooglePlayBillingBridge, APaymentThatClearsLaterArrivesPurchasedAfterItsPendingRecord) {
    BridgeWorld w;
    ASSERT_TRUE(w.Initialize(ThreePacks).first);
    std::vector<std::string> heard; // in arrival order
    std::vector<Bus::PlatformPurchaseRecord> late;
    // Hears of purchases that no running Purchase call is waiting for. It writes to the same
    // `heard` as the test does below, so that one vector shows which came first.
    w.bridge.SetLatePurchaseListener([&](const std::vector<Bus::PlatformPurchaseRecord>& list) {
        for (const auto& p : list)
            heard.push_back("late " + p.ProductId + " " + p.PurchaseState);
        late.insert(late.end(), list.begin(), list.end());
    });
    w.answer = StoreAnswer::PayLater;

    // Turned down by the bank later: it was never paid, and nothing more is heard of it.
    ASSERT_EQ(w.Buy("coins_pack_2", "TO-refused").Purchase->PurchaseState, "PENDING");
    w.store->SettlePending(false);
    ASSERT_TRUE(w.Play([&] { return w.store->OwnedPurchases().empty(); }));
    // A condition that never holds makes Play run all its 200 rounds; there is no event to wait
    // for when nothing should happen.
    w.Play([] { return false; }); // anything the store said has reached the bridge
    EXPECT_TRUE(late.empty()) << "a declined payment reports nothing";

    Bus::PlatformPurchaseResult cleared = w.Buy("coins_pack_1", "TO-cleared");
    ASSERT_TRUE(cleared.Success);
    // Written once Buy has returned, so the comparison of `heard` at the end also shows that the
    // late report did not overtake the pending result.
    heard.push_back("pending " + cleared.Purchase->ProductId + " " +
                    cleared.Purchase->PurchaseState);
    w.store->SettlePending(true);
    ASSERT_TRUE(w.Play([&] { return !late.empty(); }));
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].PurchaseState, "PURCHASED");
    EXPECT_EQ(late[0].ObfuscatedAccountId, "TO-cleared");
    // The pending token cannot be used to find the paid purchase; the account id checked above is
    // what links the two.
    EXPECT_NE(late[0].PurchaseToken, cleared.Purchase->PurchaseToken) << "a new token when paid";
    EXPECT_EQ(heard, (std::vector<std::string>{"pending coins_pack_1 PENDING",
                                               "late coins_pack_1 PURCHASED"}));
}

TEST(GooglePlayBillingBridge, AnOwnedProductIsRecoveredInsteadOfSoldAgainUntilItIsConsumed) {
    BridgeWorld w;
    ASSERT_TRUE(w.Initialize(ThreePacks).first);
    Bus::PlatformPurchaseResult first = w.Buy("coins_pack_1", "TO-first");
    ASSERT_TRUE(first.Success);

    // The bridge answers with the purchase that already exists, as a success with AlreadyOwned
    // set. A caller has to take the account id from the record, since the "TO-second" passed here
    // is not what comes back.
    Bus::PlatformPurchaseResult again = w.Buy("coins_pack_1", "TO-second");
    EXPECT_EQ(w.sheets, 1) << "an owned product opens no sheet";
    EXPECT_TRUE(again.Success) << again.ErrorMessage;
    EXPECT_TRUE(again.AlreadyOwned);
    ASSERT_TRUE(again.Purchase);
    EXPECT_EQ(again.Purchase->PurchaseToken, first.Purchase->PurchaseToken);
    EXPECT_EQ(again.Purchase->ObfuscatedAccountId, "TO-first") << "the order it was bought for";
    EXPECT_TRUE(w.log.Contains("GooglePlayBillingBridge: item already owned, querying existing "
                               "purchases. productId=coins_pack_1"));

    w.Consume(first.Purchase->PurchaseToken); // as the game server does once it granted it
    Bus::PlatformPurchaseResult third = w.Buy("coins_pack_1", "TO-third");
    EXPECT_EQ(w.sheets, 2);
    EXPECT_TRUE(third.Success);
    EXPECT_FALSE(third.AlreadyOwned);
    EXPECT_NE(third.Purchase->PurchaseToken, first.Purchase->PurchaseToken);
    EXPECT_EQ(third.Purchase->ObfuscatedAccountId, "TO-third");
}

TEST(GooglePlayBillingBridge, ALostConnectionIsStartedAgainByTheNextPurchaseForItsProductOnly) {
    BridgeWorld w;
    ASSERT_TRUE(w.Initialize(ThreePacks).first);
    ASSERT_TRUE(w.Buy("coins_pack_1", "TO-1").Success);
    w.store->DropConnection();
    // The bridge learns of the loss through a notice from the store, so frames have to run before
    // IsReady turns false.
    ASSERT_TRUE(w.Play([&] { return !w.bridge.IsReady(); }));

    bool answered = false;
    // Calls the bridge itself, because the Restore helper would run frames and hide whether the
    // answer came at once.
    w.bridge.RestorePurchases(*w.runner, [&](const auto& list) {
        answered = true;
        EXPECT_TRUE(list.empty());
    });
    EXPECT_TRUE(answered) << "not ready: an empty list at once";

    // Initialize logged a finished setup as well; left in place, that line would satisfy the check
    // for the new connection below.
    w.log.Clear();
    Bus::PlatformPurchaseResult bought = w.Buy("coins_pack_3", "TO-3");
    ASSERT_TRUE(bought.Success) << bought.ErrorMessage;
    EXPECT_TRUE(w.log.Contains("GooglePlayBillingBridge: purchase requires an on-demand billing "
                               "reconnect/query. productId=coins_pack_3 isReady=False "
                               "billingClientNull=False"));
    EXPECT_TRUE(w.log.ContainsSubstring("billing setup finished. responseCode=0"))
        << "connected again";
    EXPECT_TRUE(w.bridge.IsReady());
    EXPECT_EQ(w.bridge.GetLocalizedPrice("coins_pack_3"), "$9.99");
    EXPECT_EQ(w.bridge.GetLocalizedPrice("coins_pack_1"), "") << "only that product was queried";
    // One purchase is from before the drop and one from after it: ownership is kept by the store
    // and does not depend on the connection.
    EXPECT_EQ(w.Restore().size(), 2u) << "ready again, the store lists what the player owns";
}

TEST(GooglePlayBillingBridge, WhatTheStoreDoesNotSellFailsWithoutReachingTheSheet) {
    {
        // With no sold product among the ids, initialization fails as a whole. The block ends this
        // world before the next one builds its own engine.
        BridgeWorld w;
        auto [ok, message] = w.Initialize({"coins_pack_99"});
        EXPECT_FALSE(ok);
        EXPECT_EQ(message, Bridge::NoDetailsMessage);
        EXPECT_FALSE(w.bridge.IsReady());
    }
    BridgeWorld w;
    // One sold product out of two is enough for initialization to succeed.
    ASSERT_TRUE(w.Initialize({"coins_pack_1", "coins_pack_99"}).first);
    EXPECT_TRUE(w.log.ContainsSubstring("requestedCount=2 returnedCount=1 unfetchedCount=1"));
    // The bridge has no details for this product, so it asks the store again at the purchase, and
    // the failure names the product.
    Bus::PlatformPurchaseResult result = w.Buy("coins_pack_99", "TO-1");
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.ErrorMessage,
              std::string(Bridge::NoDetailsMessage) + " productId=coins_pack_99");
    EXPECT_TRUE(w.log.ContainsSubstring("product details are missing before launch, querying "
                                        "current SKU on demand. requestedProductId=coins_pack_99"));
    EXPECT_EQ(w.sheets, 0);
}

TEST(GooglePlayBillingBridge, WithoutABillingLibraryThereIsNoClientAndEveryCallSaysSo) {
    // The store pointer stays null and Play steps the engine alone. The callbacks still have to
    // arrive, with a failure or an empty list, or the helpers' waits would fail.
    BridgeWorld w(/*withStore=*/false);
    EXPECT_EQ(w.Initialize(ThreePacks),
              std::pair(false, std::string(Bridge::ClientUnavailableMessage)));
    EXPECT_FALSE(w.bridge.IsReady());
    Bus::PlatformPurchaseResult result = w.Buy("coins_pack_1", "TO-1");
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.ErrorMessage, Bridge::ClientUnavailableMessage);
    EXPECT_TRUE(w.Restore().empty());
}
