// The desktop store stand-in through the billing library's calls, on its own thread and its
// own file: a purchase paid later ("Pay later") is reported pending at once and completed
// later under a new token, by the store's own wall clock, in the run or at the next start; a
// launch answers at once whether the sheet can open; details name what is not sold; only a
// paid purchase the player owns is acknowledged or consumed, and consuming it lets the product
// be bought again.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "StoreWorld.h"

using namespace tangle::shop;
using namespace store_testing;

namespace {

// What StoreRun asks of the client builder. Both are on by default; a test turns one off to see
// how the store treats a client without it.
struct BuildOptions {
    bool autoReconnect = true;
    bool pendingPurchases = true;
};

// A store on its own file, built and connected as the game's bridge builds it.
struct StoreRun {
    // Options without a purchases file count as not given and are replaced whole, so another field
    // set in them would be lost. Options with a file are used as they are: `file` is then not
    // read, and setting the run's own `answer` has no effect, because the sheet follows the
    // variable the test passed to StoreOptions.
    StoreRun(const std::filesystem::path& file, DesktopBillingStore::Options options = {},
             BuildOptions build = {}) {
        if (options.purchasesFile.empty()) options = StoreOptions(file, answer);
        store = std::make_unique<DesktopBillingStore>(options);
        auto builder = BL::BillingClient::newBuilder({"MainActivity"});
        builder.setListener(updates);
        if (build.autoReconnect) builder.enableAutoServiceReconnection();
        if (build.pendingPurchases)
            builder.enablePendingPurchases(
                BL::PendingPurchasesParams::newBuilder().enableOneTimeProducts().build());
        // Build hands over the listener and the features, so it comes before connecting. The wait
        // makes the connection's answer the first call on `state`, and tests count on from there:
        // 2 for a drop, 3 for a new connection. EXPECT is used because ASSERT returns from the
        // function, which a constructor does not allow.
        store->Build(builder);
        store->startConnection(state);
        EXPECT_TRUE(state->WaitFor(1));
    }

    // Asks for one product and blocks until the store has answered. For a product that is not sold
    // it makes up details with the same id and no offer, so a test can still try to launch it and
    // see the store's own refusal.
    BL::ProductDetails Details(const std::string& productId) {
        // A recorder of its own for each question, so that its first call is the answer to this
        // one.
        auto asked = std::make_shared<Recorder>();
        store->queryProductDetailsAsync(
            BL::QueryProductDetailsParams::newBuilder()
                .setProductList({BL::QueryProductDetailsParams::Product::newBuilder()
                                     .setProductId(productId)
                                     .setProductType(BL::ProductTypeInApp)
                                     .build()})
                .build(),
            asked);
        EXPECT_TRUE(asked->WaitFor(1));
        auto details = asked->Last().details;
        return details.empty() ? BL::ProductDetails(productId, BL::ProductTypeInApp, "", {})
                               : details.front();
    }

    static BL::BillingFlowParams Flow(const BL::ProductDetails& details,
                                      const std::string& accountId) {
        auto product = BL::BillingFlowParams::ProductDetailsParams::newBuilder();
        product.setProductDetails(details);
        // The details made up for an unsold product carry no offer, and then the token is left
        // unset.
        if (const auto* offer = details.getOneTimePurchaseOfferDetails())
            product.setOfferToken(offer->getOfferToken());
        return BL::BillingFlowParams::newBuilder()
            .setProductDetailsParamsList({product.build()})
            .setObfuscatedAccountId(accountId)
            .build();
    }

    // Returns the launch's immediate answer, which tells whether the sheet could open and not what
    // the player chose; that goes to `updates`. The Flush lets the store's thread finish with the
    // sheet, so that a test may look at `updates` or change `answer` right after.
    BL::BillingResult Launch(const std::string& productId, const std::string& accountId) {
        BL::BillingResult result =
            store->launchBillingFlow({"MainActivity"}, Flow(Details(productId), accountId));
        store->Flush();
        return result;
    }

    // Asks through the library's query, as a client does, while OwnedPurchases reads the store's
    // own records.
    std::vector<BL::Purchase> Owned() {
        auto asked = std::make_shared<Recorder>();
        store->queryPurchasesAsync(
            BL::QueryPurchasesParams::newBuilder().setProductType(BL::ProductTypeInApp).build(),
            asked);
        EXPECT_TRUE(asked->WaitFor(1));
        return asked->Last().purchases;
    }

    StoreAnswer answer = StoreAnswer::PayLater;
    std::shared_ptr<Recorder> updates = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> state = std::make_shared<Recorder>();
    // Declared last and so destroyed first: until it is gone, its thread may still use `answer`
    // and the recorders above.
    std::unique_ptr<DesktopBillingStore> store;
};

} // namespace

TEST(DesktopBillingStore, APurchasePaidLaterIsPendingFirstAndCompletedByTheStoreLater) {
    TempFolder dir;
    StoreAnswer answer = StoreAnswer::PayLater;
    DesktopBillingStore::Options options = StoreOptions(dir.StoreFile(), answer);
    // This test sets no clock of its own, so 0.05 seconds really pass, and the store completes the
    // payment without being asked to.
    options.completePendingAfterSeconds = 0.05;
    StoreRun run(dir.StoreFile(), options);
    // Ok says that the sheet opened. What became of the payment is read from the listener's two
    // calls, the pending one first.
    EXPECT_EQ(run.Launch("coins_pack_3", "TO-order-1").getResponseCode(), BL::Ok);

    ASSERT_TRUE(run.updates->WaitFor(2)) << "the pending purchase was never completed";
    auto calls = run.updates->Calls();
    ASSERT_EQ(calls[0].purchases.size(), 1u);
    ASSERT_EQ(calls[1].purchases.size(), 1u);
    const BL::Purchase& pending = calls[0].purchases[0];
    const BL::Purchase& completed = calls[1].purchases[0];
    EXPECT_EQ(State(pending), BL::Pending);
    EXPECT_EQ(State(completed), BL::Purchased);
    EXPECT_NE(completed.getPurchaseToken(), pending.getPurchaseToken());
    EXPECT_EQ(AccountId(completed), "TO-order-1");
    for (const auto& call : calls)
        EXPECT_NE(call.thread, std::this_thread::get_id()) << "listeners run on the store's thread";
    auto owned = run.store->OwnedPurchases();
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].purchaseToken, completed.getPurchaseToken());
}

// The store settles on its own clock: a payment made with "Pay later" clears 20 s on, whether
// the game is still running then or was closed and starts again later.
TEST(DesktopBillingStore, APurchasePaidLaterClearsByTheStoresClockInTheRunOrAtTheNextStart) {
    TempFolder dir;
    const std::filesystem::path file = dir.StoreFile();
    // Stands still unless the test adds to it, which makes the due moments exact. It is atomic
    // because the store has a thread of its own that may read it while the test moves it.
    std::atomic<int64_t> clock{1'767'225'600'000};
    StoreAnswer answer = StoreAnswer::PayLater;
    DesktopBillingStore::Options options = StoreOptions(file, answer);
    options.completePendingAfterSeconds = 20;
    options.clockMillis = [&clock] { return clock.load(); };

    {
        StoreRun run(file, options);
        run.Launch("coins_pack_3", "TO-order-1");
        ASSERT_EQ(run.updates->Count(), 1u);
        EXPECT_EQ(State(run.updates->Last().purchases.at(0)), BL::Pending);
        // 19,000 of the 20,000 ms have passed. With the Flush after SettleDue, a payment settled
        // too early would already be in `updates` when the count is checked.
        clock += 19'000;
        run.store->SettleDue();
        run.store->Flush();
        EXPECT_EQ(run.updates->Count(), 1u) << "not due yet";
        // 19,000 + 1,000 = 20,000 ms: a payment is due at exactly the set time, not just after it.
        clock += 1'000;
        run.store->SettleDue();
        ASSERT_TRUE(run.updates->WaitFor(2)) << "due while the game runs";
        auto completed = run.updates->Last().purchases;
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(State(completed[0]), BL::Purchased);
        EXPECT_EQ(AccountId(completed[0]), "TO-order-1");
    }
    // Done between two runs, when the first store is gone. Without it coins_pack_3 would still be
    // owned, and the next launch would leave no new pending purchase.
    StorePurchasesFile(file).Update([](auto& list) { list.clear(); }); // the server consumed it
    {
        StoreRun run(file, options);
        run.Launch("coins_pack_3", "TO-order-2");
        // The due moment has to be in the file, since nothing else of this run is left at the next
        // start.
        ASSERT_EQ(StorePurchasesFile(file).Settlements().size(), 1u) << "kept with the purchase";
    } // the game is closed
    // Counted from the first payment, the second was made at 20,000 ms and is due at 40,000; the
    // clock now stands at 80,000.
    clock += 60'000;
    StoreRun next(file, options); // the next start
    // SettleDue is not called here: starting the store is enough to settle what fell due in the
    // meantime. The new client's listener is told as well, which the last check waits for.
    auto owned = next.store->OwnedPurchases();
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].purchaseState, BL::Purchased) << "cleared while the game was closed";
    EXPECT_EQ(owned[0].accountIdentifiers->obfuscatedAccountId, "TO-order-2");
    EXPECT_TRUE(StorePurchasesFile(file).Settlements().empty());
    ASSERT_TRUE(next.updates->WaitFor(1));
    EXPECT_EQ(State(next.updates->Last().purchases.at(0)), BL::Purchased);
}

TEST(DesktopBillingStore, ALaunchAnswersAtOnceWhetherTheSheetCanOpen) {
    struct Case {
        const char* name;
        std::function<BL::BillingResult(StoreRun&)> launch;
        int code;
    };
    // Makes a launch that the loop runs later, so the id and token are copied into the inner
    // function; the arguments are gone by then. Leaving the token out is accepted, while the token
    // of another product is refused.
    auto withDetails = [](const std::string& id, const std::string& offerToken) {
        return [id, offerToken](StoreRun& run) {
            auto product = BL::BillingFlowParams::ProductDetailsParams::newBuilder();
            product.setProductDetails(run.Details(id)).setOfferToken(offerToken);
            return run.store->launchBillingFlow({"MainActivity"},
                                                BL::BillingFlowParams::newBuilder()
                                                    .setProductDetailsParamsList({product.build()})
                                                    .build());
        };
    };
    // The second call on `state` is the loss, after the connection made by the constructor.
    // Waiting for it makes sure that the launch begins with the connection really gone.
    auto afterADrop = [](StoreRun& run) {
        run.store->DropConnection();
        run.state->WaitFor(2);
        return run.Launch("coins_pack_1", "TO-1");
    };
    const Case cases[] = {
        {"a sold product with its offer", withDetails("coins_pack_1", "offer-coins_pack_1"),
         BL::Ok},
        {"a sold product without an offer token", withDetails("coins_pack_1", ""), BL::Ok},
        {"another product's offer", withDetails("coins_pack_1", "offer-coins_pack_2"),
         BL::DeveloperError},
        {"a product the store does not sell", withDetails("coins_pack_99", ""),
         BL::ItemUnavailable},
        {"no product",
         [](StoreRun& run) {
             return run.store->launchBillingFlow({"MainActivity"},
                                                 BL::BillingFlowParams::newBuilder().build());
         },
         BL::DeveloperError},
        {"no activity",
         [](StoreRun& run) {
             // Calls the store directly because Launch fills in an activity by itself.
             return run.store->launchBillingFlow(
                 {""}, StoreRun::Flow(run.Details("coins_pack_1"), "TO-1"));
         },
         BL::DeveloperError},
        {"a lost connection, the client reconnecting by itself", afterADrop, BL::Ok},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh store, so a dropped connection does not carry over to the next.
        // With Cancel as the answer an opened sheet sells nothing; the code compared is the
        // launch's own answer, which is Ok even then.
        TempFolder dir;
        StoreRun run(dir.StoreFile());
        run.answer = StoreAnswer::Cancel;
        EXPECT_EQ(c.launch(run).getResponseCode(), c.code) << c.name;
    }
    TempFolder dir;
    StoreRun run(dir.StoreFile(), {}, {.autoReconnect = false});
    EXPECT_EQ(afterADrop(run).getResponseCode(), BL::ServiceDisconnected)
        << "a lost connection stays lost for a client that does not reconnect by itself";
    run.store->startConnection(run.state);
    // The third call on the same recorder: connected, lost, connected again.
    ASSERT_TRUE(run.state->WaitFor(3));
    EXPECT_EQ(run.Launch("coins_pack_1", "TO-1").getResponseCode(), BL::Ok)
        << "started again, the connection is back";
}

TEST(DesktopBillingStore, ProductDetailsCarryLocalPricesAndNameWhatIsNotSold) {
    // The culture changes the text alone. The amount is the same for both, 0.99 × 1,000,000 =
    // 990000 micros.
    for (const auto& [culture, price] :
         {std::pair{"en-US", "$0.99"}, std::pair{"de-DE", "0,99 \xE2\x82\xAC"}}) {
        TempFolder dir;
        StoreAnswer answer = StoreAnswer::Buy;
        DesktopBillingStore::Options options = StoreOptions(dir.StoreFile(), answer);
        options.culture = culture;
        StoreRun run(dir.StoreFile(), options);
        auto asked = std::make_shared<Recorder>();
        auto product = [](const char* id, const char* type) {
            return BL::QueryProductDetailsParams::Product::newBuilder()
                .setProductId(id)
                .setProductType(type)
                .build();
        };
        // Two products are left out for different reasons: coins_pack_99 is not sold at all, and
        // coins_pack_2 is sold but not as "subs". The query still answers Ok, so a caller has to
        // read the unfetched list to learn what is missing.
        run.store->queryProductDetailsAsync(
            BL::QueryProductDetailsParams::newBuilder()
                .setProductList({product("coins_pack_1", BL::ProductTypeInApp),
                                 product("coins_pack_99", BL::ProductTypeInApp),
                                 product("coins_pack_2", "subs")})
                .build(),
            asked);
        ASSERT_TRUE(asked->WaitFor(1));
        Heard heard = asked->Last();
        EXPECT_EQ(heard.code, BL::Ok);
        EXPECT_EQ(heard.productIds, std::vector<std::string>{"coins_pack_1"});
        EXPECT_EQ(heard.unfetched, (std::vector<std::string>{"coins_pack_99", "coins_pack_2"}));
        ASSERT_EQ(heard.details.size(), 1u);
        const auto* offer = heard.details[0].getOneTimePurchaseOfferDetails();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->getFormattedPrice(), price) << culture;
        EXPECT_EQ(offer->getPriceAmountMicros(), 990000);
        EXPECT_FALSE(offer->getOfferToken().empty());
    }
}

TEST(DesktopBillingStore, OnlyAPaidPurchaseThePlayerOwnsIsAcknowledgedOrConsumed) {
    TempFolder dir;
    StoreRun run(dir.StoreFile());
    run.answer = StoreAnswer::Buy;
    run.Launch("coins_pack_1", "TO-paid");
    // Launch has flushed the store, so the first sheet is already answered when this changes.
    run.answer = StoreAnswer::PayLater;
    run.Launch("coins_pack_2", "TO-pending");
    ASSERT_TRUE(run.updates->WaitFor(2));
    auto calls = run.updates->Calls();
    // The listener's calls follow the order of the launches: the paid purchase first, then the
    // pending one.
    const std::string paid = calls[0].purchases.at(0).getPurchaseToken();
    const std::string pending = calls[1].purchases.at(0).getPurchaseToken();

    auto acknowledge = [&](const std::string& token) {
        auto heard = std::make_shared<Recorder>();
        run.store->acknowledgePurchase(
            BL::AcknowledgePurchaseParams::newBuilder().setPurchaseToken(token).build(), heard);
        EXPECT_TRUE(heard->WaitFor(1));
        return heard->Last().code;
    };
    auto consume = [&](const std::string& token) {
        auto heard = std::make_shared<Recorder>();
        run.store->consumeAsync(BL::ConsumeParams::newBuilder().setPurchaseToken(token).build(),
                                heard);
        EXPECT_TRUE(heard->WaitFor(1));
        // The token comes back with refusals too, so a caller can tell which purchase an answer is
        // about.
        EXPECT_EQ(heard->Last().token, token);
        return heard->Last().code;
    };
    EXPECT_EQ(acknowledge("no-such-token"), BL::ItemNotOwned);
    EXPECT_EQ(acknowledge(pending), BL::DeveloperError) << "not paid yet";
    EXPECT_EQ(consume(pending), BL::DeveloperError) << "not paid yet";
    EXPECT_EQ(acknowledge(paid), BL::Ok);
    // Listed in the order they were bought, so [0] is the paid purchase and [1] the pending one.
    auto owned = run.Owned();
    ASSERT_EQ(owned.size(), 2u) << "pending purchases are listed too";
    EXPECT_TRUE(owned[0].isAcknowledged());
    EXPECT_FALSE(owned[1].isAcknowledged());

    run.answer = StoreAnswer::Buy;
    // The launch itself answers Ok; the refusal arrives as the listener's third call. The purchase
    // was acknowledged above, which does not end ownership as consuming does.
    EXPECT_EQ(run.Launch("coins_pack_1", "TO-again").getResponseCode(), BL::Ok);
    ASSERT_TRUE(run.updates->WaitFor(3));
    EXPECT_EQ(run.updates->Last().code, BL::ItemAlreadyOwned) << "owned until consumed";

    EXPECT_EQ(consume(paid), BL::Ok);
    EXPECT_EQ(consume(paid), BL::ItemNotOwned) << "consumed once";
    // What is left is the pending coins_pack_2, which the refused consume did not remove.
    ASSERT_EQ(run.Owned().size(), 1u);
    run.Launch("coins_pack_1", "TO-again");
    ASSERT_TRUE(run.updates->WaitFor(4));
    EXPECT_EQ(run.updates->Last().code, BL::Ok) << "consumed, it is sold again";
    EXPECT_EQ(AccountId(run.updates->Last().purchases.at(0)), "TO-again");
}

TEST(DesktopBillingStore, APaymentThatClearsLaterIsRefusedToAClientThatTakesNone) {
    TempFolder dir;
    StoreRun run(dir.StoreFile(), {}, {.pendingPurchases = false});
    run.answer = StoreAnswer::PayLater;
    // The player can still choose to pay later on this sheet; the refusal follows that choice, so
    // it is read from the listener.
    run.Launch("coins_pack_1", "TO-1");
    ASSERT_TRUE(run.updates->WaitFor(1));
    EXPECT_EQ(run.updates->Last().code, BL::Error);
    EXPECT_EQ(run.updates->Last().message, DesktopBillingStore::PendingNotEnabledMessage);
    EXPECT_TRUE(run.store->OwnedPurchases().empty()) << "nothing was bought";
}
