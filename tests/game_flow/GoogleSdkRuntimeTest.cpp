/*
 * Checks the static facade between the game and its sign-in, payment and cloud-save flow, using a
 * recording flow in place of the real one. A test registers the flow, calls the facade and reads
 * what was recorded, stepping the engine where a task needs a frame to answer. The facade outlives
 * each test, so the fixture clears it on both sides and each test registers for itself. The later
 * tests cover how a flow leaves, by request or with its runner, and how save notices are counted
 * out while suppressed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus/runtime/GoogleSdkRuntime.h"
#include "game_flow/RecordingFlow.h"
#include "host/engine/Engine.h"

using tangle::testing::RecordingFlow;

namespace {

// Has no behaviour of its own. It gives the flow a component to run tasks on, and its destruction
// ends them.
class Runner : public host::ComponentOf<Runner> {};

// The facade is static: every test starts and ends with no flow and no suppression.
class GoogleSdkRuntime : public ::testing::Test {
  protected:
    // The engine member already exists here, so the runner is created in it. The flow is built but
    // not registered, leaving each test to choose when that happens.
    void SetUp() override {
        runner = host::GameObject::Create("BootstrapFlow")->AddComponent<Runner>();
        flow = std::make_unique<RecordingFlow>(*runner);
        tangle::testing::ResetFacade();
    }
    // Comes before the fixture's members are destroyed, so the facade holds no pointer to a flow
    // that is gone.
    void TearDown() override { tangle::testing::ResetFacade(); }

    // Declared first and therefore destroyed last, after the flow that refers to a component
    // living in it.
    host::Engine engine;
    Runner* runner = nullptr;
    std::unique_ptr<RecordingFlow> flow;
};

// Stands for a catalogue entry; the facade only passes it on.
const Bus::RechargeProductDefinition* SomeDefinition() {
    // Every call returns the same address, so a test can compare pointers. No definition lives
    // there, so it may be passed along but not read.
    static char storage[1];
    return reinterpret_cast<const Bus::RechargeProductDefinition*>(storage);
}

} // namespace

TEST_F(GoogleSdkRuntime, WithoutFlowEveryOperationIsHarmlessAndCallbacksNeverRun) {
    // A flow that was registered and left again: nothing may still reach it.
    flow->validToken = flow->billing = flow->completed = true;
    flow->storePrice = "1,99 €";
    Bus::GoogleSdkRuntime::Register(flow.get());
    ASSERT_EQ(Bus::GoogleSdkRuntime::BootstrapFlow(), flow.get());
    Bus::GoogleSdkRuntime::Unregister(flow.get());
    bool called = false;
    Bus::GoogleSdkRuntime::Redeem("CODE", [&](bool, const std::string&) { called = true; });
    Bus::GoogleSdkRuntime::RedeemDetailed("CODE", [&](const auto&) { called = true; });
    Bus::GoogleSdkRuntime::SignOut([&](bool, const std::string&) { called = true; });
    Bus::GoogleSdkRuntime::SwitchAccount([&](bool, const std::string&) { called = true; });
    Bus::GoogleSdkRuntime::StartPurchase(SomeDefinition());
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("coins_added");
    Bus::GoogleSdkRuntime::SaveCloudSaveNow("application_quit");
    // Gives a task that was started by mistake time to reach its callback before the flag is read.
    engine.RunFor(0.1f);

    EXPECT_FALSE(called);
    EXPECT_FALSE(Bus::GoogleSdkRuntime::CanUseOnlineFeatures());
    EXPECT_FALSE(Bus::GoogleSdkRuntime::CanUsePayments());
    EXPECT_FALSE(Bus::GoogleSdkRuntime::IsBootstrapCompleted());
    // Without a flow the caller's own price text comes back unchanged.
    EXPECT_EQ(Bus::GoogleSdkRuntime::GetLocalizedPrice(SomeDefinition(), "$0.99"), "$0.99");
    EXPECT_TRUE(flow->purchases.empty());
    EXPECT_TRUE(flow->dirty.empty());
    EXPECT_TRUE(flow->saveNow.empty());
    EXPECT_EQ(flow->detailedRedeems, 0);
}

TEST_F(GoogleSdkRuntime, PropertiesFollowTheRegisteredFlow) {
    Bus::GoogleSdkRuntime::Register(flow.get());
    EXPECT_FALSE(Bus::GoogleSdkRuntime::CanUseOnlineFeatures());
    // Walks through the combinations: billing alone allows no payments, billing and token together
    // do, and the token alone keeps online features but not payments. The facade asks the flow
    // each time and stores no answer.
    flow->billing = true;
    EXPECT_FALSE(Bus::GoogleSdkRuntime::CanUsePayments()) << "payments need a valid token too";
    flow->validToken = true;
    EXPECT_TRUE(Bus::GoogleSdkRuntime::CanUseOnlineFeatures());
    EXPECT_TRUE(Bus::GoogleSdkRuntime::CanUsePayments());
    flow->billing = false;
    EXPECT_FALSE(Bus::GoogleSdkRuntime::CanUsePayments());
    EXPECT_FALSE(Bus::GoogleSdkRuntime::IsBootstrapCompleted());
    flow->completed = true;
    EXPECT_TRUE(Bus::GoogleSdkRuntime::IsBootstrapCompleted());
}

TEST_F(GoogleSdkRuntime, LocalizedPriceFallsBackWhenUnknownOrDefinitionMissing) {
    Bus::GoogleSdkRuntime::Register(flow.get());
    // The store price is still empty here and counts as unknown. Once it is set it wins over the
    // fallback, except for a null definition, which has no product to price.
    EXPECT_EQ(Bus::GoogleSdkRuntime::GetLocalizedPrice(SomeDefinition(), "$1.99"), "$1.99");
    flow->storePrice = "1,99 €";
    EXPECT_EQ(Bus::GoogleSdkRuntime::GetLocalizedPrice(SomeDefinition(), "$1.99"), "1,99 €");
    EXPECT_EQ(Bus::GoogleSdkRuntime::GetLocalizedPrice(nullptr, "$1.99"), "$1.99");
}

TEST_F(GoogleSdkRuntime, ForwardsPurchasesAndRunsTasksOnTheFlow) {
    Bus::GoogleSdkRuntime::Register(flow.get());
    Bus::GoogleSdkRuntime::StartPurchase(SomeDefinition());
    ASSERT_EQ(flow->purchases.size(), 1u);
    EXPECT_EQ(flow->purchases[0], SomeDefinition());

    std::string redeemed;
    Bus::GoogleSdkRuntime::Redeem("GIFT", [&](bool ok, const std::string& m) { redeemed = m; });
    EXPECT_EQ(redeemed, "") << "the redeem task waits a frame before answering";
    // Two steps carry the test past the one frame the redeem task waits.
    engine.Step(1 / 60.f);
    engine.Step(1 / 60.f);
    EXPECT_EQ(redeemed, "redeemed GIFT");

    int resets = 0;
    Bus::GoogleSdkRuntime::SignOut([&](bool, const std::string&) { ++resets; });
    Bus::GoogleSdkRuntime::SwitchAccount([&](bool, const std::string&) { ++resets; });
    // Both callbacks have run although the engine was not stepped since the calls.
    EXPECT_EQ(resets, 2);
    // An empty callback is accepted and the redeem still reaches the flow.
    Bus::GoogleSdkRuntime::RedeemDetailed("GIFT", {});
    EXPECT_EQ(flow->detailedRedeems, 1);
}

TEST_F(GoogleSdkRuntime, TasksOnTheFlowEndWithItsRunner) {
    Bus::GoogleSdkRuntime::Register(flow.get());
    bool called = false;
    Bus::GoogleSdkRuntime::Redeem("GIFT", [&](bool, const std::string&) { called = true; });
    // The runner goes while the redeem is waiting for its frame, so the task ends with it and the
    // callback is lost. The flow object itself still exists in the fixture, yet the facade reports
    // none.
    engine.Destroy(runner->gameObject());
    engine.RunFor(0.1f);
    EXPECT_FALSE(called);
    EXPECT_EQ(Bus::GoogleSdkRuntime::BootstrapFlow(), nullptr)
        << "a destroyed flow no longer counts as registered";
}

TEST_F(GoogleSdkRuntime, UnregisterOfAnotherFlowKeepsTheRegisteredOne) {
    Bus::GoogleSdkRuntime::Register(flow.get());
    // Shares the runner with the registered flow, so only the identity of the flow can tell the
    // two apart.
    RecordingFlow other(*runner);
    Bus::GoogleSdkRuntime::Unregister(&other);
    EXPECT_EQ(Bus::GoogleSdkRuntime::BootstrapFlow(), flow.get());
    Bus::GoogleSdkRuntime::Unregister(flow.get());
    EXPECT_EQ(Bus::GoogleSdkRuntime::BootstrapFlow(), nullptr);
}

TEST_F(GoogleSdkRuntime, NoticesReachTheFlowWithTheirReasons) {
    Bus::GoogleSdkRuntime::Register(flow.get());
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("level_completed");
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("item_added");
    Bus::GoogleSdkRuntime::SaveCloudSaveNow("application_pause");
    // Reasons arrive unchanged and in the order of the calls, with the two kinds of notice kept
    // apart.
    EXPECT_EQ(flow->dirty, (std::vector<std::string>{"level_completed", "item_added"}));
    EXPECT_EQ(flow->saveNow, (std::vector<std::string>{"application_pause"}));
}

TEST_F(GoogleSdkRuntime, SuppressionNestsNeverGoesNegativeAndDropsNotices) {
    Bus::GoogleSdkRuntime::Register(flow.get());
    // A release with nothing to release must leave the depth at 0. If it went to -1, the two
    // requests below would only reach 1, and the first release would already let item_added
    // through.
    Bus::GoogleSdkRuntime::SuppressCloudSaveNotifications(false);
    EXPECT_EQ(Bus::GoogleSdkRuntime::SuppressDirtyDepth(), 0);

    Bus::GoogleSdkRuntime::SuppressCloudSaveNotifications(true);
    Bus::GoogleSdkRuntime::SuppressCloudSaveNotifications(true);
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("coins_added");
    Bus::GoogleSdkRuntime::SaveCloudSaveNow("reward");
    // The depth goes from 2 to 1, which still drops notices. Only the second release brings it to
    // 0.
    Bus::GoogleSdkRuntime::SuppressCloudSaveNotifications(false);
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("item_added");
    EXPECT_TRUE(flow->dirty.empty()) << "one release of two still suppresses";
    EXPECT_TRUE(flow->saveNow.empty());

    Bus::GoogleSdkRuntime::SuppressCloudSaveNotifications(false);
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("item_used");
    EXPECT_EQ(flow->dirty, (std::vector<std::string>{"item_used"}))
        << "suppressed notices are dropped, not replayed";
}

TEST_F(GoogleSdkRuntime, SuppressionBelongsToTheEngineThatAsked) {
    Bus::GoogleSdkRuntime::Register(flow.get());
    Bus::GoogleSdkRuntime::SuppressCloudSaveNotifications(true);

    // Building a second engine makes it the current one, and the facade looks up the depth for the
    // current engine. It starts at 0 although the first engine stands at 1.
    host::Engine other; // current from here on
    auto* otherRunner = host::GameObject::Create("BootstrapFlow")->AddComponent<Runner>();
    RecordingFlow otherFlow(*otherRunner);
    Bus::GoogleSdkRuntime::Register(&otherFlow);
    EXPECT_EQ(Bus::GoogleSdkRuntime::SuppressDirtyDepth(), 0);
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("coins_added");
    EXPECT_EQ(otherFlow.dirty, (std::vector<std::string>{"coins_added"}))
        << "a snapshot applied on the first engine silences no other";
    // The second flow lives on this test's stack, so it is taken out before the test returns to
    // the first engine.
    Bus::GoogleSdkRuntime::Unregister(&otherFlow);

    // Going back shows that the count was kept with its engine: still 1, neither cleared nor
    // changed by what happened in between.
    engine.MakeCurrent();
    EXPECT_EQ(Bus::GoogleSdkRuntime::SuppressDirtyDepth(), 1);
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("item_added");
    EXPECT_TRUE(flow->dirty.empty()) << "the first engine stays suppressed";
}
