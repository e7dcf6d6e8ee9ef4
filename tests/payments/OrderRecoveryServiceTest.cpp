#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "PaymentsWorld.h"
#include "host/Log.h"

using namespace Bus;
using payments_testing::PaymentsWorld;
using payments_testing::StoreRewardAdapter;

class OrderRecoveryServiceTest : public PaymentsWorld {};

TEST_F(OrderRecoveryServiceTest, SubmitGrantsThePackAndTheServerBonusOnceAndEmptiesTheCache) {
    const RechargeProductDefinition* pack = Product(3); // 13000 coins, server bonus 1 shuffle
    // The order comes first because the purchase has to carry its number.
    std::string orderNo = CreateOrder(pack->Id());
    OrderCache::RecordCreatedOrder(pack, orderNo);
    PlatformPurchaseRecord purchase = StorePurchase(pack->Id(), orderNo);
    OrderCache::RecordPendingPurchase(orderNo, pack, purchase);

    EXPECT_TRUE(Resolve(orderNo, purchase.PurchaseToken));
    // 100 is the balance of an untouched preference store, so pack 3 must leave 13100.
    EXPECT_EQ(StoreRewardAdapter::Coins(), 100 + 13000);
    // The coins come from the shop's pack and the shuffle from the server's payload; both arrive
    // in one grant.
    EXPECT_EQ(host::PlayerPrefs::GetInt("ItemShuffleCount"), 1);
    CachedOrderStore cache = OrderCache::Load();
    EXPECT_TRUE(cache.createdOrders.empty());
    EXPECT_TRUE(cache.pendingPurchases.empty());
    // The save reason names the path that granted: here the submit of a purchase with a known
    // order.
    EXPECT_EQ(saves, std::vector<std::string>{"recovered_submit_reward"});
    // Asked again, there is nothing left to grant.
    EXPECT_FALSE(Resolve(orderNo, purchase.PurchaseToken));
    EXPECT_EQ(adapter.applied, 1);
    EXPECT_EQ(ServerGrants(), 1u);
}

TEST_F(OrderRecoveryServiceTest, APurchaseWithoutOrderNumberIsRecoveredWithItsTraceId) {
    const RechargeProductDefinition* pack = Product(2);
    PlatformPurchaseRecord purchase = StorePurchase(pack->Id(), "");
    OrderCache::RecordPendingPurchase("", pack, purchase);
    // Without an order number the cache makes up an id for the entry: "trace-" (6 characters) and
    // 32 more, 38 in all.
    std::string traceId = OrderCache::Load().pendingPurchases.at(0).clientTraceId;
    EXPECT_EQ(traceId.rfind("trace-", 0), 0u);
    EXPECT_EQ(traceId.size(), 6u + 32u);

    // With no order number to go by, the token alone has to identify the entry.
    EXPECT_TRUE(Resolve("", purchase.PurchaseToken));
    EXPECT_EQ(StoreRewardAdapter::Coins(), 100 + 5300);
    EXPECT_TRUE(OrderCache::Load().pendingPurchases.empty());
    EXPECT_EQ(saves, std::vector<std::string>{"recovered_purchase_reward"});
}

TEST_F(OrderRecoveryServiceTest, APendingPurchaseWaitsAndIsGrantedOnceTheStoreCompletesIt) {
    const RechargeProductDefinition* pack = Product(1);
    std::string orderNo = CreateOrder(pack->Id());
    // The store order id is given by hand so that the pending and the paid record share it. Left
    // out, StorePurchase would make up a new one for each, and nothing would tie the second record
    // to the first.
    PlatformPurchaseRecord pending =
        StorePurchase(pack->Id(), orderNo, PurchaseToken::Pending, "GPA.pending-1");
    OrderCache::RecordPendingPurchase(orderNo, pack, pending);
    // Not resolved, nothing applied, but the entry stays and its retry count goes from 0 to 1.
    EXPECT_FALSE(Resolve(orderNo, pending.PurchaseToken));
    EXPECT_EQ(adapter.applied, 0);
    EXPECT_EQ(OrderCache::Load().pendingPurchases.at(0).retryCount, 1);

    // Same order and store order id, but a new token, so this is recorded while the entry with the
    // pending token is still cached.
    PlatformPurchaseRecord paid =
        StorePurchase(pack->Id(), orderNo, PurchaseToken::Purchased, "GPA.pending-1");
    OrderCache::RecordPendingPurchase(orderNo, pack, paid);
    EXPECT_TRUE(Resolve(orderNo, paid.PurchaseToken));
    EXPECT_EQ(StoreRewardAdapter::Coins(), 100 + 1000);
    EXPECT_TRUE(OrderCache::Load().pendingPurchases.empty()); // the pending entry went too
    EXPECT_EQ(ServerGrants(), 1u);
}

TEST_F(OrderRecoveryServiceTest, AServerThatIsDownKeepsTheEntryForTheNextAttempt) {
    const RechargeProductDefinition* pack = Product(1);
    std::string orderNo = CreateOrder(pack->Id());
    PlatformPurchaseRecord purchase = StorePurchase(pack->Id(), orderNo);
    OrderCache::RecordPendingPurchase(orderNo, pack, purchase);
    // Only the server goes; its database file stays in dir, with the order in it.
    server->Stop();
    server.reset();
    host::LogCapture log;
    EXPECT_FALSE(Resolve(orderNo, purchase.PurchaseToken));
    EXPECT_TRUE(log.ContainsSubstring("OrderRecoveryService: submit did not resolve purchase."));
    CachedPendingPurchase entry = OrderCache::Load().pendingPurchases.at(0);
    EXPECT_EQ(entry.retryCount, 1);
    // A submit that failed for want of a server raises the retry count but must not mark the entry
    // as already tried for recovery.
    EXPECT_FALSE(entry.recoverTried);

    std::string error;
    // Starts over the same database, so the order created before the outage is still known.
    server = tangle::server::Server::Start(settings, dir / "server.db", &error);
    ASSERT_TRUE(server) << error;
    // The new server may listen on another port. api is not rebuilt, so it has to pick up the
    // changed address from config.
    config.gameServerBaseUrl = "http://127.0.0.1:" + std::to_string(server->Port()) + "/";
    EXPECT_TRUE(Resolve(orderNo, purchase.PurchaseToken));
    EXPECT_EQ(StoreRewardAdapter::Coins(), 100 + 1000);
}

TEST_F(OrderRecoveryServiceTest, StartupSubmitsPendingPurchasesThenQueriesTheCreatedOrdersLeft) {
    // Pack 1: paid and cached. Pack 2: paid, but only its order was cached (the purchase was
    // submitted before the process died). Pack 4: ordered, never paid.
    const RechargeProductDefinition* one = Product(1);
    const RechargeProductDefinition* two = Product(2);
    const RechargeProductDefinition* four = Product(4);
    std::string orderOne = CreateOrder(one->Id()), orderTwo = CreateOrder(two->Id()),
                orderFour = CreateOrder(four->Id());
    for (auto [pack, orderNo] : {std::pair{one, orderOne}, {two, orderTwo}, {four, orderFour}})
        OrderCache::RecordCreatedOrder(pack, orderNo);
    PlatformPurchaseRecord purchaseOne = StorePurchase(one->Id(), orderOne);
    OrderCache::RecordPendingPurchase(orderOne, one, purchaseOne);
    PlatformPurchaseRecord purchaseTwo = StorePurchase(two->Id(), orderTwo);
    // Submitting through api directly bypasses the recovery service: the server marks order two as
    // paid, but no coins are applied and no pending purchase is cached. That is what a process
    // leaves when it dies after the submit.
    RechargeSubmitRequest submit;
    submit.order_no = orderTwo;
    submit.product_id = two->Id();
    submit.purchase_token = purchaseTwo.PurchaseToken;
    ASSERT_TRUE(Run<RechargeSubmitResponseData>([&](auto done) {
                    api.SubmitRechargePurchase(world.runner, submit, done);
                }).Success);

    bool done = false;
    recovery.RecoverStartup(*world.runner, nullptr, [&] { done = true; });
    ASSERT_TRUE(world.Pump([&] { return done; }));
    // Pack 1 adds 1000 through its pending entry, pack 2 adds 5300 through its order: 6400 in all.
    EXPECT_EQ(StoreRewardAdapter::Coins(), 100 + 1000 + 5300);
    CachedOrderStore cache = OrderCache::Load();
    // The unpaid order has to stay, since it may still be paid later.
    ASSERT_EQ(cache.createdOrders.size(), 1u);
    EXPECT_EQ(cache.createdOrders[0].orderNo, orderFour);
    EXPECT_TRUE(cache.pendingPurchases.empty());
    // The order of the reasons shows that pending purchases are handled before created orders.
    EXPECT_EQ(saves, (std::vector<std::string>{"recovered_submit_reward",
                                               "recovered_created_order_reward"}));
}

TEST_F(OrderRecoveryServiceTest, RewardsOfAPaidPurchaseAddTheShopPackToTheServerPayload) {
    // A "null" payload means that the server adds nothing, so slot 2 gives its 5300 alone; with 50
    // from the server it gives 5350. A payload that is present but malformed or negative refuses
    // the whole grant, the shop's pack included. Slot 9 has no product, so Product returns null.
    struct Case {
        int slot;
        const char* reward;
        bool applied;
        int coins;
        const char* warning;
    } cases[] = {
        {2, "null", true, 5300, ""},
        {2, R"({"coins":50,"shuffle":1})", true, 5350, ""},
        {2, "0", false, 0, "OrderRecoveryService: server reward payload is present but invalid."},
        {2, R"({"coins":-50})", false, 0,
         "OrderRecoveryService: server reward payload is present but invalid."},
        {9, "null", false, 0, "OrderRecoveryService: recharge product definition is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reward) + " slot " + std::to_string(c.slot));
        // Each case starts again from the default balance of 100, so coins can be compared without
        // the cases before it.
        host::PlayerPrefs::DeleteAll();
        host::LogCapture log;
        bool local = false, server = false;
        EXPECT_EQ(
            recovery.TryApplyRechargeRewards(Product(c.slot), Json::parse(c.reward), local, server),
            c.applied);
        EXPECT_EQ(StoreRewardAdapter::Coins() - 100, c.coins);
        // An empty warning makes no claim about the log.
        if (*c.warning) {
            EXPECT_TRUE(log.ContainsSubstring(c.warning));
        }
    }
}

// The reward and the cache entry's completion are one store transaction: a process killed in
// the middle of the reward leaves neither, and the next attempt grants exactly once.
TEST_F(OrderRecoveryServiceTest, AProcessKilledDuringTheRewardGrantsOnceAfterRestart) {
    // The preferences have to be in a file: values held in memory would be copied by fork, and the
    // parent could not see what the child had left behind.
    std::filesystem::path prefsFile = dir / "prefs.db";
    // Replaces the current store with one read afresh from the file, which is how a restart is
    // played within one process.
    auto openPrefs = [&] {
        std::string error;
        auto store = host::PreferenceStore::OpenFile(prefsFile, &error);
        EXPECT_TRUE(store) << error;
        host::PlayerPrefs::Use(world.engine, std::move(store));
    };
    openPrefs();
    const RechargeProductDefinition* pack = Product(1);
    std::string orderNo = CreateOrder(pack->Id());
    PlatformPurchaseRecord purchase = StorePurchase(pack->Id(), orderNo);
    OrderCache::RecordPendingPurchase(orderNo, pack, purchase);

    // Everything the child needs is cached by now. Only the forking thread lives on in the child,
    // so its requests are answered by the server in the parent.
    pid_t child = fork();
    if (child == 0) {
        // Set in the child's copy only, so the parent's adapter later grants normally. The hook
        // runs after the coins were written and before the cache entry is completed, the moment at
        // which a half-done reward would show.
        adapter.duringReward = [] { raise(SIGKILL); };
        Resolve(orderNo, purchase.PurchaseToken);
        // _exit keeps the child from running the rest of the tests and the parent's clean-up. Its
        // status 2 would fail the signal check below.
        _exit(2); // not reached: the reward kills the process
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ServerGrants(), 1u); // the server granted before the client died

    openPrefs(); // the restarted client
    // The child had written 1100; reading 100 shows that the write was undone together with the
    // unfinished entry.
    EXPECT_EQ(StoreRewardAdapter::Coins(), 100);
    ASSERT_EQ(OrderCache::Load().pendingPurchases.size(), 1u);
    EXPECT_TRUE(Resolve(orderNo, purchase.PurchaseToken));
    // Opened once more so that the balance is read from the file, not from memory.
    openPrefs();
    EXPECT_EQ(StoreRewardAdapter::Coins(), 100 + 1000);
    EXPECT_TRUE(OrderCache::Load().pendingPurchases.empty());
    // The second submit carried a token the server had already paid out, and the count must not
    // rise.
    EXPECT_EQ(ServerGrants(), 1u);
}

TEST_F(OrderRecoveryServiceTest, APurchaseTheStoreReportsAgainAfterItsGrantIsNotGrantedTwice) {
    // A store whose consumption was lost (or a server that consumes nothing) lists a granted
    // purchase again, at the next start or as the owned item of the next buy.
    const RechargeProductDefinition* pack = Product(1);
    std::string orderNo = CreateOrder(pack->Id());
    PlatformPurchaseRecord purchase = StorePurchase(pack->Id(), orderNo);
    OrderCache::RecordPendingPurchase(orderNo, pack, purchase);
    ASSERT_TRUE(Resolve(orderNo, purchase.PurchaseToken));
    ASSERT_EQ(StoreRewardAdapter::Coins(), 100 + 1000);

    host::LogCapture log;
    // Adopting restored purchases would normally cache them for a grant; this token is remembered
    // as completed, so it is left out.
    recovery.AdoptRestoredPurchases({purchase});
    EXPECT_TRUE(OrderCache::Load().pendingPurchases.empty());
    EXPECT_TRUE(log.ContainsSubstring("store still holds a purchase that was granted before"));

    OrderCache::RecordPendingPurchase(orderNo, pack, purchase); // the already-owned answer
    // True here means settled, not granted: the entry is cleared without calling the adapter
    // again.
    EXPECT_TRUE(Resolve(orderNo, purchase.PurchaseToken)) << "resolved: nothing is owed";
    EXPECT_TRUE(log.ContainsSubstring("grantedBefore=True rewardApplied=False"));
    EXPECT_TRUE(OrderCache::Load().pendingPurchases.empty());
    EXPECT_EQ(StoreRewardAdapter::Coins(), 100 + 1000);
    EXPECT_EQ(adapter.applied, 1);
    EXPECT_EQ(ServerGrants(), 1u);
}

TEST_F(OrderRecoveryServiceTest, ResettingTheGameKeepsTheOrderCacheAndWhatWasGranted) {
    const RechargeProductDefinition* pack = Product(2);
    std::string granted = CreateOrder(pack->Id());
    PlatformPurchaseRecord first = StorePurchase(pack->Id(), granted);
    OrderCache::RecordPendingPurchase(granted, pack, first);
    ASSERT_TRUE(Resolve(granted, first.PurchaseToken));
    std::string waiting = CreateOrder(pack->Id());
    OrderCache::RecordCreatedOrder(pack, waiting);
    PlatformPurchaseRecord second = StorePurchase(pack->Id(), waiting);
    OrderCache::RecordPendingPurchase(waiting, pack, second);

    // At this point one purchase is granted and another is still waiting, so the reset has to keep
    // both kinds of record.
    OrderCache::DeleteAllPreferencesKeepingOrders();
    EXPECT_FALSE(host::PlayerPrefs::HasKey("CoinsAmount")) << "the progress is gone";
    CachedOrderStore cache = OrderCache::Load();
    ASSERT_EQ(cache.pendingPurchases.size(), 1u);
    EXPECT_EQ(cache.pendingPurchases[0].purchaseToken, second.PurchaseToken);
    EXPECT_EQ(cache.createdOrders.size(), 1u);
    // Without this memory, a store that lists the first purchase again would have it granted a
    // second time after the reset.
    EXPECT_TRUE(OrderCache::WasCompleted(first.PurchaseToken));

    // The purchase paid before the reset is still granted after it.
    EXPECT_TRUE(Resolve(waiting, second.PurchaseToken));
    // The 5300 of the first pack went with the progress, so the second is added to the default
    // 100: 5400, not 10700.
    EXPECT_EQ(StoreRewardAdapter::Coins(), 100 + 5300);
}

// A server's bonus with a negative member still grants what it names positively: each amount
// is the first positive one, the rest is skipped.
TEST_F(OrderRecoveryServiceTest, ABonusWithANegativeMemberGrantsItsPositiveAmounts) {
    StopServer();
    const std::filesystem::path products =
        std::filesystem::temp_directory_path() /
        ("tangle-products-" + std::to_string(::getpid()) + ".json");
    std::ofstream(products)
        << R"({"products":[)"
           R"({"product_id":"coins_pack_2","bonus":{"coins":100,"shuffle":-1}},)"
           R"({"product_id":"coins_pack_3","bonus":{"coins":-5,)"
           R"("items":{"shuffle":2,"force_collect":-1}}}]})";
    settings.productsFile = products;
    ASSERT_TRUE(StartServer("payments"));
    SignIn("player-1");
    struct Case {
        int slot, coins, shuffle;
    } cases[] = {{2, 5300 + 100, 0}, {3, 13000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        host::PlayerPrefs::DeleteAll();
        const RechargeProductDefinition* pack = Product(c.slot);
        std::string orderNo = CreateOrder(pack->Id());
        PlatformPurchaseRecord purchase = StorePurchase(pack->Id(), orderNo);
        OrderCache::RecordPendingPurchase(orderNo, pack, purchase);
        EXPECT_TRUE(Resolve(orderNo, purchase.PurchaseToken));
        EXPECT_EQ(StoreRewardAdapter::Coins(), 100 + c.coins);
        EXPECT_EQ(host::PlayerPrefs::GetInt("ItemShuffleCount"), c.shuffle);
        EXPECT_TRUE(OrderCache::Load().pendingPurchases.empty()) << "the order ended";
    }
    std::filesystem::remove(products);
}

namespace {

// A game server that confirms every purchase as paid, with the reward it is given.
class PaidAnswers final : public INetworkClient {
  public:
    host::Task Send(NetworkRequest, NetworkCallback callback) override {
        NetworkResponse response;
        response.Success = true;
        response.StatusCode = 200;
        response.Body = R"({"code":0,"message":"ok","data":{"verified":true,"status":"paid",)"
                        R"("order_no":"TO1","reward":)" +
                        reward + "}}";
        callback(response);
        co_return;
    }
    std::string reward = "null";
};

} // namespace

// A paid purchase always ends: granted, or, when nothing can ever be granted for it, closed
// with a warning that says why instead of being sent again at every start.
TEST_F(OrderRecoveryServiceTest, APaidPurchaseNothingCanBeGrantedForIsClosedWithTheReason) {
    PaidAnswers answers;
    GameServerApi scripted(config, answers, session);
    OrderRecoveryService closing(
        scripted, rewards, [this](const std::string& reason) { saves.push_back(reason); },
        &tangle::CoinPacks::TryGetCoinAmountForSlot);
    struct Case {
        const char* productId;
        const char* reward;
        int coins;
        const char* reason; // "" when granted
    } cases[] = {
        {"coins_pack_2", R"({"coins":50,"shuffle":-1})", 5300 + 50, ""},
        {"coins_pack_2", R"({"coins":20000000})", 0, "reason=server reward payload is invalid"},
        {"coins_pack_2", "0", 0, "reason=server reward payload is invalid"},
        {"coins_pack_99", "null", 0, "reason=no applicable reward"}, // unknown to the catalogue
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.productId) + " " + c.reward);
        host::PlayerPrefs::DeleteAll();
        host::LogCapture log;
        answers.reward = c.reward;
        PlatformPurchaseRecord purchase = StorePurchase(c.productId, "TO1");
        OrderCache::RecordPendingPurchase("TO1", nullptr, purchase);
        std::optional<bool> resolved;
        closing.ResolvePendingPurchase(*world.runner, "TO1", purchase.PurchaseToken,
                                       [&](bool r) { resolved = r; });
        ASSERT_TRUE(world.Pump([&] { return resolved.has_value(); }));
        EXPECT_EQ(resolved, true);
        EXPECT_EQ(StoreRewardAdapter::Coins() - 100, c.coins);
        EXPECT_TRUE(OrderCache::Load().pendingPurchases.empty()) << "the order ended";
        EXPECT_EQ(log.ContainsSubstring(
                      std::string("OrderRecoveryService: paid purchase closed without a reward. "
                                  "orderNo=TO1 productId=") +
                      c.productId),
                  *c.reason != 0);
        if (*c.reason) {
            EXPECT_TRUE(log.ContainsSubstring(c.reason));
        }
    }
}
