// Buying coins as a player does, headless, against the embedded game server on loopback: the
// coin shop opened from the level screen, the store's prices on its buttons, the store
// stand-in's purchase sheet (on its own thread, its purchases in a file), the waiting overlay,
// the server's verification and consumption, and the coins on the level screen at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/embedded/EmbeddedServer.h"
#include "app/shop/CoinShopScreen.h"
#include "app/shop/PaymentServices.h"
#include "app/shop/PurchaseSheet.h"
#include "app/sim/StartupRun.h"
#include "bus/commerce/OrderCache.h"
#include "bus/commerce/PaymentWaitingOverlay.h"
#include "bus/commerce/RechargeProductCatalog.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "game/audio/Toast.h"
#include "host/Log.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/ui/text/Text.h"
#include "server/http/ServerLog.h"
#include "server/store/SqliteStore.h"
#include "wire/Crypto.h"
#include "wire/PurchaseToken.h"

using namespace tangle;
namespace fs = std::filesystem;
namespace N = GameplayNames;

namespace {

class PurchaseIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        dir = fs::temp_directory_path() /
              ("tangle-purchase-" + std::to_string(random()) + std::to_string(random()));
        server::SetLogSink([](const std::string&) {});
        std::string error;
        embedded = embedded::EmbeddedServer::Start(dir, &error);
        ASSERT_TRUE(embedded) << error;
        ASSERT_TRUE(sim::PrepareOnlineEngine(engine, dir, embedded->clientSettingsFile(), &error))
            << error;
        ASSERT_TRUE(sim::StartupRun(engine, nullptr).Run({}).reachedGame);
        store = PaymentStore(engine);
        ASSERT_TRUE(store);
    }
    void TearDown() override {
        embedded.reset();
        server::SetLogSink(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Plays frames (the server and the store answer on their threads) until `done`.
    bool PlayUntil(const std::function<bool()>& done, double wallSeconds = 20) {
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine.Step(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    std::string Label(const std::string& objectName) {
        engine.MakeCurrent();
        host::GameObject* object = host::GameObject::Find(objectName);
        if (!object) return "<none>";
        auto labels = object->GetComponentsInChildren<host::ui::Text>(true);
        return labels.empty() ? "<no label>" : labels.front()->text;
    }

    // The balance the level screen shows.
    int ShownCoins() {
        std::string text = Label(N::CoinsLabel);
        std::string digits;
        for (char c : text)
            if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        return digits.empty() ? -1 : std::stoi(digits);
    }

    int PaidOrders() {
        std::string error;
        auto db = server::SqliteStore::Open(dir / "server" / "server.db", &error);
        int paid = 0;
        for (const auto& order : db->Orders())
            paid += order.status == "paid";
        return paid;
    }

    // The text the game's toast shows now.
    std::string ToastText() {
        engine.MakeCurrent();
        Toast* toast = Toast::Instance();
        return toast && toast->text ? toast->text->text : "<no toast>";
    }

    bool Overlay() {
        engine.MakeCurrent();
        return Bus::PaymentWaitingOverlay::IsVisible();
    }

    // Opens the shop from the level screen and presses a pack's button.
    void PressPack(const std::string& buttonName) {
        if (!CoinShopScreen::IsOpen()) {
            ASSERT_TRUE(LevelScreen::Click(engine, N::ShopButton));
            engine.Step(1.f / 60.f);
        }
        ASSERT_TRUE(LevelScreen::Click(engine, buttonName)) << buttonName;
    }

    void Choose(shop::StoreAnswer answer) {
        ASSERT_TRUE(PlayUntil([] { return shop::PurchaseSheet::IsOpen(); }));
        EXPECT_TRUE(Overlay()) << "the waiting overlay covers the shop while the sheet is up";
        ASSERT_TRUE(LevelScreen::Click(engine, shop::PurchaseSheet::ButtonName(answer)));
    }

    fs::path dir;
    std::unique_ptr<embedded::EmbeddedServer> embedded;
    host::Engine engine;
    std::shared_ptr<shop::DesktopBillingStore> store;
};

TEST_F(PurchaseIntegration, APackBoughtOnThePurchaseSheetShowsItsCoinsOnceTheServerConfirms) {
    host::LogCapture log;
    ASSERT_EQ(ShownCoins(), 100);
    ASSERT_TRUE(LevelScreen::Click(engine, N::ShopButton));
    engine.Step(1.f / 60.f);
    // The store's own prices, in the player's locale, and the pack's coins beside each.
    EXPECT_EQ(Label("IAPButton (7)"), "$99.99");
    EXPECT_EQ(Label("IAPButton (1)"), "$4.99");
    EXPECT_EQ(Label("Pack8"), "170000");

    PressPack("IAPButton (1)");
    Choose(shop::StoreAnswer::Buy);
    ASSERT_TRUE(PlayUntil([&] { return !Overlay(); }));
    EXPECT_TRUE(PlayUntil([&] { return ShownCoins() == 100 + 5300; })) << ShownCoins();
    EXPECT_EQ(PaidOrders(), 1);
    EXPECT_TRUE(log.ContainsSubstring("GoogleSdkBootstrapFlow: purchase resolved immediately."));
    Bus::CachedOrderStore cache = Bus::OrderCache::Load();
    EXPECT_TRUE(cache.createdOrders.empty());
    EXPECT_TRUE(cache.pendingPurchases.empty());
    EXPECT_TRUE(store->OwnedPurchases().empty()) << "the server consumed the purchase";
    // Purchase tokens (base64url JSON, "eyJ…") appear only as their first 16 characters.
    for (const auto& line : log.Texts())
        for (size_t at = line.find("eyJ"); at != std::string::npos; at = line.find("eyJ", at + 1)) {
            size_t end = line.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", at);
            EXPECT_LE((end == std::string::npos ? line.size() : end) - at, 16u) << line;
        }
}

TEST_F(PurchaseIntegration, APurchasePaidLaterIsGrantedWhenTheStoreCompletesIt) {
    host::LogCapture log;
    PressPack("IAPButton (2)");
    Choose(shop::StoreAnswer::PayLater);
    ASSERT_TRUE(PlayUntil([&] { return !Overlay(); }));
    EXPECT_EQ(ShownCoins(), 100);
    EXPECT_EQ(PaidOrders(), 0);
    ASSERT_EQ(Bus::OrderCache::Load().pendingPurchases.size(), 1u);

    store->SettlePending(true);
    EXPECT_TRUE(PlayUntil([&] { return ShownCoins() == 100 + 13000; })) << ShownCoins();
    EXPECT_EQ(PaidOrders(), 1);
    EXPECT_TRUE(Bus::OrderCache::Load().pendingPurchases.empty());
    EXPECT_TRUE(store->OwnedPurchases().empty());
}

TEST_F(PurchaseIntegration, EachStoreAnswerThatGrantsNothingSaysWhatHappenedAtOnce) {
    using K = Bus::CustomLanguageKey;
    struct Case {
        shop::StoreAnswer answer;
        const char* key;
        const char* pack; // a pack of its own: one paid later stays pending at the store
    };
    // A pending payment is not a received one: nothing to wait for, and no timeout after it.
    const Case cases[] = {{shop::StoreAnswer::PayLater, K::PaymentPending, "IAPButton (2)"},
                          {shop::StoreAnswer::Decline, K::PaymentDeclined, "IAPButton (3)"},
                          {shop::StoreAnswer::Cancel, K::PaymentCanceled, "IAPButton (4)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PressPack(c.pack);
        Choose(c.answer);
        const int framesBefore = int(engine.Time().frameCount);
        ASSERT_TRUE(PlayUntil([&] { return !Overlay(); }));
        EXPECT_LT(int(engine.Time().frameCount) - framesBefore, 120) << "the overlay lingered";
        EXPECT_EQ(ToastText(), Bus::ConfigCtrl::GetStringByKey(c.key));
        EXPECT_EQ(ShownCoins(), 100);
    }
}

TEST_F(PurchaseIntegration, ABuyWithoutTheServerSaysTheGameIsOffline) {
    embedded.reset();
    PressPack("IAPButton (2)");
    ASSERT_TRUE(PlayUntil([&] { return !Overlay(); }));
    EXPECT_FALSE(shop::PurchaseSheet::IsOpen());
    EXPECT_EQ(ToastText(),
              Bus::ConfigCtrl::GetStringByKey(Bus::CustomLanguageKey::PurchaseNeedsServer));
}

TEST_F(PurchaseIntegration, AnOwnedPurchaseTheClientNeverHeardOfIsRecoveredOnTheNextBuy) {
    // The store holds a paid, unconsumed pack whose answer never reached the game.
    std::ifstream in(embedded->clientSettingsFile());
    std::string storeKey = Bus::Json::parse(in).value("devStoreKey", "");
    ASSERT_FALSE(storeKey.empty());
    Bus::PurchasePayload payload;
    payload.product_id = "coins_pack_4";
    payload.order_id = "GPA.owned-1";
    payload.purchase_time = 1;
    payload.nonce = Bus::Crypto::RandomHex(8);
    shop::StoredPurchase owned;
    owned.products = {payload.product_id};
    owned.orderId = payload.order_id;
    owned.purchaseState = 1;
    owned.purchaseToken = Bus::PurchaseToken::Issue(payload, storeKey);
    ASSERT_TRUE(
        shop::StorePurchasesFile(dir / shop::StorePurchasesFile::FileName).Update([&](auto& list) {
            list.push_back(owned);
        }));

    host::LogCapture log;
    PressPack("IAPButton (3)");
    EXPECT_TRUE(PlayUntil([&] { return ShownCoins() == 100 + 19000; })) << ShownCoins();
    EXPECT_FALSE(shop::PurchaseSheet::IsOpen()) << "an owned item opens no sheet";
    EXPECT_TRUE(log.ContainsSubstring("purchase reported already owned, switching to recovery"));
    EXPECT_EQ(PaidOrders(), 1);
    EXPECT_TRUE(store->OwnedPurchases().empty());
    ASSERT_TRUE(PlayUntil([&] { return !Overlay(); }));

    // Consumed: the same pack can be bought again, and a cancelled sheet grants nothing.
    PressPack("IAPButton (3)");
    Choose(shop::StoreAnswer::Cancel);
    ASSERT_TRUE(PlayUntil([&] { return !Overlay(); }));
    EXPECT_EQ(ShownCoins(), 100 + 19000);
    EXPECT_EQ(PaidOrders(), 1);
}

} // namespace

TEST_F(PurchaseIntegration, BackInTheGameAPurchaseCachedMeanwhileIsGranted) {
    // A paid purchase reached the cache while the game was away (a pack bought with the
    // server unreachable, say); coming back to the game grants it.
    std::ifstream in(embedded->clientSettingsFile());
    std::string storeKey = Bus::Json::parse(in).value("devStoreKey", "");
    engine.MakeCurrent();
    const Bus::RechargeProductDefinition* pack =
        Bus::RechargeProductCatalog::Instance().GetProduct(Bus::RechargeType::Coins, 1);
    Bus::PurchasePayload payload;
    payload.product_id = pack->Id();
    payload.order_id = "GPA.resume-1";
    payload.purchase_time = 1;
    payload.nonce = Bus::Crypto::RandomHex(8);
    Bus::OrderCache::RecordPendingPurchase("", pack,
                                           {pack->Id(),
                                            Bus::PurchaseToken::Issue(payload, storeKey),
                                            payload.order_id, "PURCHASED", ""});

    host::Device::Of(engine).SendPause(true);
    host::Device::Of(engine).SendPause(false);
    EXPECT_TRUE(PlayUntil([&] { return ShownCoins() == 100 + 1000; })) << ShownCoins();
    EXPECT_TRUE(Bus::OrderCache::Load().pendingPurchases.empty());
    EXPECT_EQ(PaidOrders(), 1);
}
