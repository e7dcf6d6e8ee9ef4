// The coin shop's buttons: bound to the catalogue's pack of their slot, labelled with the
// store's price (the pack's own price until the store tells one) and their coins; a press
// starts exactly one purchase through the facade. A catalogue that cannot be read gives a
// shop whose buttons explain themselves and start nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/shop/CoinPacks.h"
#include "app/shop/CoinShopScreen.h"
#include "bus/commerce/RechargeProductDefinition.h"
#include "game_flow/RecordingFlow.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Button.h"

using namespace tangle;

namespace {

// The engine owns the game object behind runner, and flow holds a reference to that runner. flow
// is declared after engine and so is destroyed before it; keep that order. TearDown runs before
// the members go, so the facade is reset while flow still exists.
class CoinShop : public ::testing::Test {
  protected:
    void SetUp() override {
        tangle::testing::ResetFacade();
        runner =
            host::GameObject::Create("BootstrapFlow")->AddComponent<tangle::testing::FlowRunner>();
        flow = std::make_unique<tangle::testing::RecordingFlow>(*runner);
        // The facade gets a raw pointer; ownership stays with the fixture.
        Bus::GoogleSdkRuntime::Register(flow.get());
    }
    void TearDown() override { tangle::testing::ResetFacade(); }

    // The two placeholders let a failed expectation tell a missing object from one without a text.
    // With several texts below the object, the first one counts.
    std::string Label(const std::string& objectName) {
        host::GameObject* object = host::GameObject::Find(objectName);
        if (!object) return "<none>";
        auto labels = object->GetComponentsInChildren<host::ui::Text>(true);
        return labels.empty() ? "<no label>" : labels.front()->text;
    }
    // A missing object gives false, but the Button itself is not checked, so the name must belong
    // to an object that carries one.
    bool Press(const std::string& buttonName) {
        host::GameObject* object = host::GameObject::Find(buttonName);
        return object && object->GetComponent<host::ui::Button>()->Click();
    }

    host::Engine engine;
    tangle::testing::FlowRunner* runner = nullptr;
    std::unique_ptr<tangle::testing::RecordingFlow> flow;
};

TEST_F(CoinShop, ButtonsShowStorePricesAndCoinsAndEachPressStartsOnePurchaseOfItsSlot) {
    engine.Time().timeScale = 0; // paused behind the shop
    CoinShopScreen::OpenView();
    EXPECT_EQ(engine.Time().timeScale, 1) << "the shop runs at normal speed";
    EXPECT_EQ(Label("IAPButton (7)"), "$99.99") << "the pack's own price before the store's";
    EXPECT_EQ(Label("Pack8"), "170000");

    flow->storePrice = "1,23 \xE2\x82\xAC";
    engine.Step(1.f / 60);
    EXPECT_EQ(Label("IAPButton (7)"), flow->storePrice) << "the store's price once it is known";

    // The number in a button's name is one less than its slot: "(1)" must start the purchase of
    // slot 2.
    ASSERT_TRUE(Press("IAPButton (1)"));
    ASSERT_EQ(flow->purchases.size(), 1u);
    ASSERT_NE(flow->purchases[0], nullptr);
    EXPECT_EQ(flow->purchases[0]->SlotId, 2);
    EXPECT_EQ(flow->purchases[0]->Id(), "coins_pack_2");

    int coins = 0;
    EXPECT_TRUE(CoinPacks::TryGetCoinAmountForSlot(3, coins));
    EXPECT_EQ(coins, 13000);
    // coins still holds 13000 from the call before, so the zero shows that a failed lookup
    // overwrites its out parameter.
    EXPECT_FALSE(CoinPacks::TryGetCoinAmountForSlot(9, coins));
    EXPECT_EQ(coins, 0);
}

TEST_F(CoinShop, AnUnreadableCatalogueGivesAShopThatStartsNothingAndSaysWhy) {
    std::random_device random;
    std::filesystem::path assets =
        std::filesystem::temp_directory_path() / ("tangle-shop-assets-" + std::to_string(random()));
    std::filesystem::create_directories(assets / "Config");
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the shop reads it.
    std::ofstream(assets / "Config" / "RechargeProductCatalog.json") << "{\"products\": [ not json";
    engine.SetAssetRoot(assets);

    // Capturing starts before OpenView because the parse failure is logged while the shop opens.
    host::LogCapture log;
    CoinShopScreen::OpenView();
    EXPECT_TRUE(log.ContainsSubstring("RechargeProductCatalog parse failed: "));
    // The catalogue gave no pack, so this price has to come from somewhere other than the file.
    EXPECT_EQ(Label("IAPButton"), "$0.99");
    // The press itself still counts as a click; the log line and the empty purchase list show that
    // it went no further.
    EXPECT_TRUE(Press("IAPButton"));
    EXPECT_TRUE(log.Contains("Recharge product definition is missing, purchase flow aborted."));
    EXPECT_TRUE(flow->purchases.empty());
    CoinShopScreen::CloseView();
    engine.Step(1.f / 60);
    EXPECT_FALSE(CoinShopScreen::IsOpen());
    // With an error code, a failed clean-up does not throw and fail the test.
    std::error_code ec;
    std::filesystem::remove_all(assets, ec);
}

} // namespace
