#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus/runtime/GoogleSdkRuntime.h"
#include "game_flow/RecordingFlow.h"
#include "host/Engine.h"

using Bus::GoogleSdkRuntime;
using tangle::testing::RecordingFlow;

namespace {

class Runner : public host::ComponentOf<Runner> {};

// Every test starts and ends with no flow and no suppression, since the facade is static.
class GoogleSdkRuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        runner = host::GameObject::Create("BootstrapFlow")->AddComponent<Runner>();
        flow = std::make_unique<RecordingFlow>(*runner);
        tangle::testing::ResetFacade();
    }
    void TearDown() override { tangle::testing::ResetFacade(); }

    host::Engine engine;
    Runner* runner = nullptr;
    std::unique_ptr<RecordingFlow> flow;
};

// Stands for a catalogue entry; the facade only passes it on.
const Bus::RechargeProductDefinition* SomeDefinition() {
    static char storage[1];
    return reinterpret_cast<const Bus::RechargeProductDefinition*>(storage);
}

} // namespace

TEST_F(GoogleSdkRuntimeTest, WithoutFlowEveryOperationIsHarmlessAndCallbacksNeverRun) {
    bool called = false;
    GoogleSdkRuntime::Redeem("CODE", [&](bool, const std::string&) { called = true; });
    GoogleSdkRuntime::RedeemDetailed("CODE", [&](const auto&) { called = true; });
    GoogleSdkRuntime::SignOut([&](bool, const std::string&) { called = true; });
    GoogleSdkRuntime::SwitchAccount([&](bool, const std::string&) { called = true; });
    GoogleSdkRuntime::StartPurchase(SomeDefinition());
    GoogleSdkRuntime::MarkCloudSaveDirty("coins_added");
    GoogleSdkRuntime::SaveCloudSaveNow("application_quit");
    engine.RunFor(0.1f);

    EXPECT_FALSE(called);
    EXPECT_FALSE(GoogleSdkRuntime::CanUseOnlineFeatures());
    EXPECT_FALSE(GoogleSdkRuntime::CanUsePayments());
    EXPECT_FALSE(GoogleSdkRuntime::IsBootstrapCompleted());
    EXPECT_EQ(GoogleSdkRuntime::GetLocalizedPrice(SomeDefinition(), "$0.99"), "$0.99");
    EXPECT_TRUE(flow->purchases.empty());
    EXPECT_TRUE(flow->dirty.empty());
}

TEST_F(GoogleSdkRuntimeTest, PropertiesFollowTheRegisteredFlow) {
    GoogleSdkRuntime::Register(flow.get());
    EXPECT_FALSE(GoogleSdkRuntime::CanUseOnlineFeatures());
    flow->billing = true;
    EXPECT_FALSE(GoogleSdkRuntime::CanUsePayments()) << "payments need a valid token too";
    flow->validToken = true;
    EXPECT_TRUE(GoogleSdkRuntime::CanUseOnlineFeatures());
    EXPECT_TRUE(GoogleSdkRuntime::CanUsePayments());
    flow->billing = false;
    EXPECT_FALSE(GoogleSdkRuntime::CanUsePayments());
    EXPECT_FALSE(GoogleSdkRuntime::IsBootstrapCompleted());
    flow->completed = true;
    EXPECT_TRUE(GoogleSdkRuntime::IsBootstrapCompleted());
}

TEST_F(GoogleSdkRuntimeTest, LocalizedPriceFallsBackWhenUnknownOrDefinitionMissing) {
    GoogleSdkRuntime::Register(flow.get());
    EXPECT_EQ(GoogleSdkRuntime::GetLocalizedPrice(SomeDefinition(), "$1.99"), "$1.99");
    flow->storePrice = "1,99 €";
    EXPECT_EQ(GoogleSdkRuntime::GetLocalizedPrice(SomeDefinition(), "$1.99"), "1,99 €");
    EXPECT_EQ(GoogleSdkRuntime::GetLocalizedPrice(nullptr, "$1.99"), "$1.99");
}

TEST_F(GoogleSdkRuntimeTest, ForwardsPurchasesAndRunsTasksOnTheFlow) {
    GoogleSdkRuntime::Register(flow.get());
    GoogleSdkRuntime::StartPurchase(SomeDefinition());
    ASSERT_EQ(flow->purchases.size(), 1u);
    EXPECT_EQ(flow->purchases[0], SomeDefinition());

    std::string redeemed;
    GoogleSdkRuntime::Redeem("GIFT", [&](bool ok, const std::string& m) { redeemed = m; });
    EXPECT_EQ(redeemed, "") << "the redeem task waits a frame before answering";
    engine.Step(1 / 60.f);
    engine.Step(1 / 60.f);
    EXPECT_EQ(redeemed, "redeemed GIFT");

    int resets = 0;
    GoogleSdkRuntime::SignOut([&](bool, const std::string&) { ++resets; });
    GoogleSdkRuntime::SwitchAccount([&](bool, const std::string&) { ++resets; });
    EXPECT_EQ(resets, 2);
    GoogleSdkRuntime::RedeemDetailed("GIFT", {});
    EXPECT_EQ(flow->detailedRedeems, 1);
}

TEST_F(GoogleSdkRuntimeTest, TasksOnTheFlowEndWithItsRunner) {
    GoogleSdkRuntime::Register(flow.get());
    bool called = false;
    GoogleSdkRuntime::Redeem("GIFT", [&](bool, const std::string&) { called = true; });
    engine.Destroy(runner->gameObject());
    engine.RunFor(0.1f);
    EXPECT_FALSE(called);
    EXPECT_EQ(GoogleSdkRuntime::BootstrapFlow(), nullptr)
        << "a destroyed flow no longer counts as registered";
}

TEST_F(GoogleSdkRuntimeTest, UnregisterOfAnotherFlowKeepsTheRegisteredOne) {
    GoogleSdkRuntime::Register(flow.get());
    RecordingFlow other(*runner);
    GoogleSdkRuntime::Unregister(&other);
    EXPECT_EQ(GoogleSdkRuntime::BootstrapFlow(), flow.get());
    GoogleSdkRuntime::Unregister(flow.get());
    EXPECT_EQ(GoogleSdkRuntime::BootstrapFlow(), nullptr);
}

TEST_F(GoogleSdkRuntimeTest, NoticesReachTheFlowWithTheirReasons) {
    GoogleSdkRuntime::Register(flow.get());
    GoogleSdkRuntime::MarkCloudSaveDirty("level_completed");
    GoogleSdkRuntime::MarkCloudSaveDirty("item_added");
    GoogleSdkRuntime::SaveCloudSaveNow("application_pause");
    EXPECT_EQ(flow->dirty, (std::vector<std::string>{"level_completed", "item_added"}));
    EXPECT_EQ(flow->saveNow, (std::vector<std::string>{"application_pause"}));
}

TEST_F(GoogleSdkRuntimeTest, SuppressionNestsNeverGoesNegativeAndDropsNotices) {
    GoogleSdkRuntime::Register(flow.get());
    GoogleSdkRuntime::SuppressCloudSaveNotifications(false);
    EXPECT_EQ(GoogleSdkRuntime::SuppressDirtyDepth(), 0);

    GoogleSdkRuntime::SuppressCloudSaveNotifications(true);
    GoogleSdkRuntime::SuppressCloudSaveNotifications(true);
    GoogleSdkRuntime::MarkCloudSaveDirty("coins_added");
    GoogleSdkRuntime::SaveCloudSaveNow("reward");
    GoogleSdkRuntime::SuppressCloudSaveNotifications(false);
    GoogleSdkRuntime::MarkCloudSaveDirty("item_added");
    EXPECT_TRUE(flow->dirty.empty()) << "one release of two still suppresses";
    EXPECT_TRUE(flow->saveNow.empty());

    GoogleSdkRuntime::SuppressCloudSaveNotifications(false);
    GoogleSdkRuntime::MarkCloudSaveDirty("item_used");
    EXPECT_EQ(flow->dirty, (std::vector<std::string>{"item_used"}))
        << "suppressed notices are dropped, not replayed";
}
