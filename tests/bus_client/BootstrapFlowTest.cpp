// The online bootstrap flow without a game server: an unconfigured online layer completes at
// once and runs offline; completion actions, the facade registration and the account reset.
#include <gtest/gtest.h>

#include "bus/bootstrap/BootstrapServices.h"
#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/config/JwtSession.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"

using namespace Bus;

namespace {

// A sign-in provider whose sign-out answers as told.
class ScriptedProvider final : public ILoginProvider {
  public:
    explicit ScriptedProvider(PlatformSignOutResult* signOut) : signOut_(signOut) {}
    bool IsAvailable() const override { return true; }
    void Initialize() override {}
    void TrySilentSignIn(host::Component*, SignInCallback callback) override {
        PlatformSignInResult none;
        none.NoCredentialAvailable = true;
        callback(&none);
    }
    void SignInInteractively(host::Component* runner, SignInCallback callback) override {
        TrySilentSignIn(runner, std::move(callback));
    }
    void SignOut(host::Component*, SignOutCallback callback) override { callback(signOut_); }

  private:
    PlatformSignOutResult* signOut_;
};

struct FlowWorld {
    FlowWorld() {
        BootstrapServices::Of(engine).makeLoginProvider = [this](const GoogleSdkLocalConfig&) {
            return std::make_unique<ScriptedProvider>(&signOut);
        };
        engine.RegisterScene("Start", [] {});
    }
    ~FlowWorld() {
        if (auto* flow = GoogleSdkRuntime::BootstrapFlow()) GoogleSdkRuntime::Unregister(flow);
    }
    host::Engine engine;
    host::LogCapture log;
    PlatformSignOutResult signOut{true, ""};
};

} // namespace

TEST(GoogleSdkBootstrapFlow, UnconfiguredOnlineLayerCompletesAndCallsEveryActionOnceInOrder) {
    FlowWorld w;
    GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
    EXPECT_EQ(&GoogleSdkBootstrapFlow::EnsureInstance(), &flow) << "one flow per engine";
    EXPECT_EQ(GoogleSdkRuntime::BootstrapFlow(), &flow) << "registered with the facade";
    std::vector<std::string> calls;
    flow.BeginBootstrap([&] { calls.push_back("first"); });
    flow.BeginBootstrap([&] { calls.push_back("second"); });
    ASSERT_TRUE(w.engine.RunUntil([&] { return flow.IsBootstrapCompleted(); }, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    flow.BeginBootstrap([&] { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late") << "after completion an action runs at once";
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(GoogleSdkRuntime::IsBootstrapCompleted());
    EXPECT_FALSE(GoogleSdkRuntime::CanUseOnlineFeatures()) << "no token: offline";
    EXPECT_TRUE(w.log.ContainsSubstring("NoPlatformBilling: no billing library"));
    GoogleSdkRuntime::MarkCloudSaveDirty("coins_added");
    GoogleSdkRuntime::MarkCloudSaveDirty("item_added");
    EXPECT_TRUE(w.log.Contains(
        "NoCloudSaveService: cloud save is not built yet; progress stays on this device. "
        "reason=coins_added"));
    EXPECT_FALSE(w.log.ContainsSubstring("reason=item_added")) << "said once, not per notice";
}

TEST(GoogleSdkBootstrapFlow, AccountResetClearsTheTokenKeepsTheOrderCacheAndRestarts) {
    FlowWorld w;
    host::PlayerPrefs::SetString("google_sdk_order_cache", R"({"orders":[{"order_no":"A1"}]})");
    JwtSession stored;
    stored.Token = "server-token";
    stored.UserId = "u1";
    stored.ExpiresAt = 4102444800; // 2100
    stored.Save();
    GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
    flow.BeginBootstrap({});
    ASSERT_TRUE(w.engine.RunUntil([&] { return flow.IsBootstrapCompleted(); }, 1));
    EXPECT_TRUE(flow.CanUseOnlineFeatures());

    std::optional<std::pair<bool, std::string>> answer;
    GoogleSdkRuntime::SignOut([&](bool ok, const std::string& message) { answer = {ok, message}; });
    w.engine.Step(1 / 60.f);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->first);
    EXPECT_FALSE(flow.IsBootstrapCompleted());
    EXPECT_EQ(host::PlayerPrefs::GetString("auth_token", "x"), "");
    EXPECT_EQ(host::PlayerPrefs::GetString("auth_expires_at", "x"), "0");
    EXPECT_EQ(host::PlayerPrefs::GetString("google_sdk_order_cache", ""),
              R"({"orders":[{"order_no":"A1"}]})")
        << "a paid purchase not yet granted survives the sign-out";
    EXPECT_EQ(w.engine.ActiveSceneName(), "Start");
}

TEST(GoogleSdkBootstrapFlow, FailedSignOutChangesNothingAndSaysWhy) {
    FlowWorld w;
    w.signOut = {false, "credential store locked"};
    GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
    flow.BeginBootstrap({});
    ASSERT_TRUE(w.engine.RunUntil([&] { return flow.IsBootstrapCompleted(); }, 1));
    std::optional<std::pair<bool, std::string>> answer;
    flow.SignOut([&](bool ok, const std::string& message) { answer = {ok, message}; });
    w.engine.Step(1 / 60.f);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::make_pair(false, std::string("credential store locked")));
    EXPECT_TRUE(flow.IsBootstrapCompleted());
}
