// The online bootstrap flow without a game server: an unconfigured online layer completes at
// once and runs offline; completion actions, the facade registration and the account reset.
#include <gtest/gtest.h>

#include "bus/bootstrap/BootstrapServices.h"
#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/commerce/PaymentWaitingOverlay.h"
#include "bus/config/JwtSession.h"
#include "bus/loading/LoadingView.h"
#include "bus/login/LoginGateway.h"
#include "bus/network/INetworkClient.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/views/RuntimeToastOverlay.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Bus;

namespace {

// A sign-in provider whose sign-out answers as told.
class ScriptedProvider final : public ILoginProvider {
  public:
    // Keeps only a pointer, so the result must outlive the provider, and a later change to it
    // shows in the next sign-out. The failed sign-out test relies on that when it sets w.signOut
    // after the world is built.
    explicit ScriptedProvider(PlatformSignOutResult* signOut) : signOut_(signOut) {}
    bool IsAvailable() const override { return true; }
    void Initialize() override {}
    void TrySilentSignIn(host::Component*, SignInCallback callback) override {
        // The answer is a local and is passed before this call returns, so a callback may use the
        // pointer only while it runs.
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

// The provider hook captures this world and hands out a pointer to its signOut, so the world must
// stay where it was built for as long as the engine can use either.
struct FlowWorld {
    FlowWorld() {
        BootstrapServices::Of(engine).makeLoginProvider = [this](const GoogleSdkLocalConfig&) {
            return std::make_unique<ScriptedProvider>(&signOut);
        };
        // The account reset returns to this scene, so it must be registered; the reset test
        // expects it to be the active one afterwards.
        engine.RegisterScene("Start", [] {});
    }
    ~FlowWorld() {
        // A destructor body runs before the members are destroyed, so the flow leaves the facade
        // while its engine still exists. The check covers a world that registered no flow.
        if (auto* flow = GoogleSdkRuntime::BootstrapFlow()) GoogleSdkRuntime::Unregister(flow);
    }
    host::Engine engine;
    host::LogCapture log;
    PlatformSignOutResult signOut{true, ""};
};

// A game server answered from a script: the legal bundle (no documents), and each sign-in
// with the next scripted answer.
class ScriptedServer final : public INetworkClient {
  public:
    host::Task Send(NetworkRequest request, NetworkCallback callback) override {
        NetworkResponse response;
        response.Success = true;
        response.StatusCode = 200;
        // Every request is noted in order of arrival, so a test can remember urls.size() and later
        // look only at what was sent after that point.
        urls.push_back(request.Url);
        if (request.Url.find("/legal/") != std::string::npos) {
            response.Body = R"({"code":0,"message":"ok","data":{"policy_set_id":"p1",)"
                            R"("require_checkbox":false,"documents":[]}})";
        } else {
            // Any URL without /legal/ is counted and answered as a sign-in, so a test that causes
            // other requests must allow for them in signIns.
            ++signIns;
            // The count starts at 1: with acceptedSignIns = 1 the first sign-in gets a token and
            // the second gets a 401.
            bool ok = signIns <= acceptedSignIns;
            response.Success = ok;
            response.StatusCode = ok ? 200 : 401;
            // The token carries the count, which shows the sign-in it came from. Its lifetime of
            // 600 seconds is short enough for the flow to refresh it at its next check, and the
            // refresh test depends on that.
            response.Body =
                ok ? R"({"code":0,"message":"ok","data":{"token":"server-token-)" +
                         std::to_string(signIns) +
                         R"(-0123456789abcdef","user_id":"u1","display_name":"Ada","expires_in":600}})"
                   : R"({"code":401,"message":"expired","data":null})";
            if (!ok) response.ErrorMessage = "HTTP 401";
        }
        callback(response);
        // Nothing is awaited, so the answer takes no time on the engine's clock. This statement is
        // what makes Send a coroutine, as its host::Task result needs.
        co_return;
    }
    int signIns = 0;
    int acceptedSignIns = 1;
    std::vector<std::string> urls;
};

// Signs in silently at once with a fixed ID token.
class SilentProvider final : public ILoginProvider {
  public:
    bool IsAvailable() const override { return true; }
    void Initialize() override {}
    void TrySilentSignIn(host::Component*, SignInCallback callback) override {
        PlatformSignInResult ok{
            .Success = true, .IdToken = "id-token", .Nonce = "n", .HasIdToken = true};
        callback(&ok);
    }
    void SignInInteractively(host::Component* r, SignInCallback c) override {
        TrySilentSignIn(r, std::move(c));
    }
    void SignOut(host::Component*, SignOutCallback callback) override {
        PlatformSignOutResult ok{true, ""};
        callback(&ok);
    }
};

// Points the engine's online layer at a configured server reached through `network` (made
// when the flow asks; its pointer is returned), with a provider that signs in silently at
// once. The settings are written to `settingsFile`; the caller removes it.
template <class Network>
Network* UseServer(host::Engine& engine, const std::filesystem::path& settingsFile,
                   const std::string& settings, std::unique_ptr<Network> network) {
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before any flow can read it.
    std::ofstream(settingsFile) << settings;
    // Taken before the move, which leaves `network` empty. The pointer does not own the client; it
    // is valid only while the hook or the flow holds it.
    Network* made = network.get();
    auto& services = BootstrapServices::Of(engine);
    services.settingsFile = settingsFile;
    // A lambda that owns a unique_ptr cannot be copied, which std::function requires; the
    // shared_ptr around it makes a copyable one. The client can be handed out once: a second call
    // of the hook would return null.
    auto shared = std::make_shared<std::unique_ptr<Network>>(std::move(network));
    services.makeNetworkClient = [shared] { return std::move(*shared); };
    services.makeLoginProvider = [](const GoogleSdkLocalConfig&) {
        return std::make_unique<SilentProvider>();
    };
    return made;
}

// Signs in silently once (the start-up); later silent attempts find no credential, and the
// sign-in screen's button signs in.
class SilentOnceProvider final : public ILoginProvider {
  public:
    bool IsAvailable() const override { return true; }
    void Initialize() override {}
    void TrySilentSignIn(host::Component*, SignInCallback callback) override {
        // The counter is raised inside the initializer: the first attempt sees 1 and succeeds, the
        // second sees 2 and fails. The ID token is filled in either way, so Success has to be
        // checked before it is used.
        PlatformSignInResult result{
            .Success = ++silentTries == 1, .IdToken = "id-token", .Nonce = "n", .HasIdToken = true};
        result.NoCredentialAvailable = !result.Success;
        callback(&result);
    }
    // Leaves silentTries alone, so a sign-in by the button does not make later silent attempts
    // succeed.
    void SignInInteractively(host::Component*, SignInCallback callback) override {
        PlatformSignInResult ok{
            .Success = true, .IdToken = "id-token", .Nonce = "n", .HasIdToken = true};
        callback(&ok);
    }
    void SignOut(host::Component*, SignOutCallback callback) override {
        PlatformSignOutResult ok{true, ""};
        callback(&ok);
    }
    // Counted per provider: a newly made one would sign in silently once again.
    int silentTries = 0;
};

// Requests end in the scripted client, so nothing connects to this address. The values only have
// to be present for the online layer to count as configured.
constexpr const char* ServerSettings = R"({"gameServerBaseUrl":"http://127.0.0.1:9","appId":"a",)"
                                       R"("appSecret":"s","googleWebClientId":"web"})";

} // namespace

TEST(GoogleSdkBootstrapFlow, ATokenNearExpiryIsRefreshedOnceAndAFailedRefreshSaysSoOnce) {
    host::Engine engine;
    host::LogCapture log;
    // The process id in the name keeps test processes that run at the same time from sharing a
    // settings file.
    auto settings = std::filesystem::temp_directory_path() /
                    ("tangle-refresh-" + std::to_string(::getpid()) + ".json");
    ScriptedServer* server = UseServer(engine, settings,
                                       R"({"gameServerBaseUrl":"http://127.0.0.1:9","appId":"a",)"
                                       R"("appSecret":"s","googleWebClientId":"web"})",
                                       std::make_unique<ScriptedServer>());
    // Made after UseServer, so the settings file and the hooks are in place when the flow asks for
    // them.
    GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
    flow.BeginBootstrap({});
    ASSERT_TRUE(engine.RunUntil([&] { return flow.IsBootstrapCompleted(); }, 1));
    ASSERT_EQ(server->signIns, 1);
    EXPECT_TRUE(flow.CanUseOnlineFeatures());
    EXPECT_EQ(flow.Session().Token, "server-token-1-0123456789abcdef");

    // The token expires within the refresh window: one refresh, which the server refuses.
    engine.RunFor(GoogleSdkBootstrapFlow::TokenCheckIntervalSeconds + 0.5f);
    // Sign-in 2 is beyond acceptedSignIns = 1, so the server answers this refresh with a 401.
    EXPECT_EQ(server->signIns, 2) << "refreshed once";
    ASSERT_TRUE(RuntimeToastOverlay::Instance());
    EXPECT_EQ(RuntimeToastOverlay::Instance()->messageText->text,
              "Online sign-in expired. Playing offline; progress stays on this device.");
    EXPECT_FALSE(flow.CanUseOnlineFeatures()) << "the refused token was cleared (401)";
    // Four more check intervals pass here, so a flow that tried again at each check would bring
    // the count up to 6.
    engine.RunFor(GoogleSdkBootstrapFlow::TokenCheckIntervalSeconds * 4);
    EXPECT_EQ(server->signIns, 2) << "no retry loop: the run stays offline";
    EXPECT_TRUE(log.Contains("GoogleSdkBootstrapFlow: token refresh failed; playing offline."));
    // The capture began before the flow was made, so the lines of the start-up are searched as
    // well.
    for (const auto& line : log.Texts())
        EXPECT_EQ(line.find("server-token-1-0123456789abcdef"), std::string::npos)
            << "token logged: " << line;
    // This test has its own engine instead of a FlowWorld, so it takes the flow out of the facade
    // itself, before the engine goes out of scope.
    if (auto* registered = GoogleSdkRuntime::BootstrapFlow())
        GoogleSdkRuntime::Unregister(registered);
    std::filesystem::remove(settings);
}

// A server that never finishes an answer: each request ends when its timeout passes (on the
// engine's clock) with nothing received. The legal bundle answers when `legalAnswers`.
class NeverEndingServer final : public INetworkClient {
  public:
    explicit NeverEndingServer(bool legalAnswers) : legalAnswers_(legalAnswers) {}
    host::Task Send(NetworkRequest request, NetworkCallback callback) override {
        // Noted before the wait, so a request that is still hanging when the test looks is
        // included.
        timeouts.push_back(request.TimeoutSeconds);
        NetworkResponse response;
        if (legalAnswers_ && request.Url.find("/legal/") != std::string::npos) {
            response.Success = true;
            response.StatusCode = 200;
            response.Body = R"({"code":0,"message":"ok","data":{"policy_set_id":"p1",)"
                            R"("require_checkbox":false,"documents":[]}})";
        } else {
            // The wait is as long as the flow's own timeout, so the flow decides how long a start
            // can last: two hanging requests of 30 seconds each would take 60.
            co_await host::Wait::RealSeconds(static_cast<float>(request.TimeoutSeconds));
            // Only the message is set; Success and StatusCode keep their initial values, as no
            // answer arrived.
            response.ErrorMessage = "Operation timed out";
        }
        callback(response);
    }
    std::vector<int32_t> timeouts;

  private:
    bool legalAnswers_;
};

TEST(GoogleSdkBootstrapFlow, AStartAgainstAServerThatNeverAnswersStopsWithinItsDeadline) {
    // The legal bundle comes before the sign-in, so with false the start hangs on its first
    // request and with true it gets through to the second.
    for (bool legalAnswers : {false, true}) {
        SCOPED_TRACE(legalAnswers ? "the sign-in hangs" : "the legal bundle hangs");
        // There is one flow per engine, so a new engine in each round gives the second case a flow
        // that has not started yet.
        host::Engine engine;
        host::LogCapture log;
        auto settings = std::filesystem::temp_directory_path() /
                        ("tangle-deadline-" + std::to_string(::getpid()) + ".json");
        // The settings allow 30 seconds per request. The checks below hold the flow to
        // StartDeadlineSeconds instead, for the start as a whole and for each timeout it passes
        // on.
        NeverEndingServer* server =
            UseServer(engine, settings,
                      R"({"gameServerBaseUrl":"http://127.0.0.1:9","appId":"a",)"
                      R"("appSecret":"s","googleWebClientId":"web","timeoutSeconds":30})",
                      std::make_unique<NeverEndingServer>(legalAnswers));
        GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
        flow.BeginBootstrap({});
        // Waits for the end of the run, not for completion: a start that gave up is no longer
        // running but has not completed either.
        ASSERT_TRUE(engine.RunUntil([&] { return !flow.IsBootstrapRunning(); },
                                    GoogleSdkBootstrapFlow::StartDeadlineSeconds + 0.5))
            << "still starting after the deadline";
        EXPECT_FALSE(flow.IsBootstrapCompleted());
        EXPECT_TRUE(flow.ServerUnreachable()) << "the start offers retry or offline play";
        // With no request recorded, the loop below would check nothing and pass.
        ASSERT_FALSE(server->timeouts.empty());
        for (int32_t timeout : server->timeouts)
            EXPECT_LE(timeout, GoogleSdkBootstrapFlow::StartDeadlineSeconds);
        if (auto* registered = GoogleSdkRuntime::BootstrapFlow())
            GoogleSdkRuntime::Unregister(registered);
        std::filesystem::remove(settings);
    }
}

TEST(GoogleSdkBootstrapFlow, ASignInDuringPlayLeavesNoLoadingViewOverTheGame) {
    host::Engine engine;
    host::LogCapture log;
    auto settings = std::filesystem::temp_directory_path() /
                    ("tangle-play-sign-in-" + std::to_string(::getpid()) + ".json");
    auto scripted = std::make_unique<ScriptedServer>();
    // One sign-in is for the start-up and one for the sign-in during play.
    scripted->acceptedSignIns = 2;
    ScriptedServer* server = UseServer(engine, settings, ServerSettings, std::move(scripted));
    // Replaces the provider hook that UseServer set, so it must come after that call and before
    // the flow is made.
    BootstrapServices::Of(engine).makeLoginProvider = [](const GoogleSdkLocalConfig&) {
        return std::make_unique<SilentOnceProvider>();
    };
    GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
    flow.BeginBootstrap({});
    ASSERT_TRUE(engine.RunUntil([&] { return flow.IsBootstrapCompleted(); }, 1));
    ASSERT_EQ(LoadingView::Instance(), nullptr) << "no start-up view in this world";

    // During play the silent sign-in fails (as before a purchase): the sign-in screen, then
    // the loading view at 60 % "Sign-in successful." once the player signed in.
    std::optional<bool> ready;
    // The start-up token lives 600 seconds, too short for the routine to accept, so it signs in
    // again. `ready` stays empty until the callback runs, which tells "no answer yet" from a
    // refusal.
    flow.StartTask(flow.EnsureJwtSessionReadyRoutine(
        true, [&](bool r) { ready = r; }, true));
    // The screen may not exist yet, so the condition checks the instance first; the click below
    // then needs it to be there.
    ASSERT_TRUE(engine.RunUntil(
        [] { return LoginGateway::Instance() && LoginGateway::Instance()->IsVisible(); }, 1));
    // The handler is called directly in place of a tap. The provider's interactive sign-in
    // succeeds, and the server accepts it as its second sign-in.
    LoginGateway::Instance()->OnClickSignIn();
    ASSERT_TRUE(engine.RunUntil([&] { return ready.has_value(); }, 1));
    EXPECT_EQ(ready, true);
    EXPECT_EQ(server->signIns, 2);
    EXPECT_FALSE(LoginGateway::Instance()->IsVisible());
    // The view need not be gone in the same frame in which the routine answers, so it gets a
    // second to close.
    engine.RunFor(1);
    EXPECT_EQ(LoadingView::Instance(), nullptr) << "nothing covers the game after the sign-in";
    if (auto* registered = GoogleSdkRuntime::BootstrapFlow())
        GoogleSdkRuntime::Unregister(registered);
    std::filesystem::remove(settings);
}

// Without a store nothing can be bought: a tap on a pack asks the server for no order (which
// every later start would query again) and says why.
TEST(GoogleSdkBootstrapFlow, WithoutBillingATapOnAPackCreatesNoServerOrder) {
    host::Engine engine;
    host::LogCapture log;
    auto settings = std::filesystem::temp_directory_path() /
                    ("tangle-no-billing-" + std::to_string(::getpid()) + ".json");
    auto scripted = std::make_unique<ScriptedServer>();
    scripted->acceptedSignIns = 2; // the short-lived token is refreshed before the purchase
    ScriptedServer* server = UseServer(engine, settings, ServerSettings, std::move(scripted));
    GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
    flow.BeginBootstrap({});
    ASSERT_TRUE(engine.RunUntil([&] { return flow.IsBootstrapCompleted(); }, 1));
    EXPECT_FALSE(flow.HasBillingPlatform());
    EXPECT_FALSE(flow.CanUsePayments());

    // The pack is enabled and has its key, slot and product id, so that the missing billing is
    // what stops the purchase.
    RechargeProductDefinition pack;
    pack.Key = "coins_1";
    pack.SlotId = 1;
    pack.ProductId = "coins_pack_1";
    pack.Enabled = true;
    // Marks the end of the start-up requests; the search below begins at this index.
    const size_t before = server->urls.size();
    // The flow gets a pointer to a local, which stays alive through the second of engine time that
    // follows.
    flow.StartPurchase(&pack, {});
    engine.RunFor(1);
    // A token refresh may be among these requests and is allowed; only a URL with "recharge" in it
    // would be an order.
    for (size_t i = before; i < server->urls.size(); ++i)
        EXPECT_EQ(server->urls[i].find("recharge"), std::string::npos) << server->urls[i];
    EXPECT_TRUE(log.Contains("GoogleSdkBootstrapFlow: Google Play Billing bridge is unavailable."));
    EXPECT_FALSE(PaymentWaitingOverlay::IsVisible());
    if (auto* registered = GoogleSdkRuntime::BootstrapFlow())
        GoogleSdkRuntime::Unregister(registered);
    std::filesystem::remove(settings);
}

TEST(GoogleSdkBootstrapFlow, UnconfiguredOnlineLayerCompletesAndCallsEveryActionOnceInOrder) {
    FlowWorld w;
    GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
    EXPECT_EQ(&GoogleSdkBootstrapFlow::EnsureInstance(), &flow) << "one flow per engine";
    EXPECT_EQ(GoogleSdkRuntime::BootstrapFlow(), &flow) << "registered with the facade";
    std::vector<std::string> calls;
    // Both calls come before the engine has run, so the second must join the pending start: its
    // action is kept and runs after the first one.
    flow.BeginBootstrap([&] { calls.push_back("first"); });
    flow.BeginBootstrap([&] { calls.push_back("second"); });
    ASSERT_TRUE(w.engine.RunUntil([&] { return flow.IsBootstrapCompleted(); }, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    // No engine step follows this call, so the action has to run inside it for the next check to
    // pass.
    flow.BeginBootstrap([&] { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late") << "after completion an action runs at once";
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(GoogleSdkRuntime::IsBootstrapCompleted());
    EXPECT_FALSE(GoogleSdkRuntime::CanUseOnlineFeatures()) << "no token: offline";
    EXPECT_TRUE(w.log.ContainsSubstring("NoPlatformBilling: no billing library"));
    // The two reasons differ so that the log shows which notice was written.
    GoogleSdkRuntime::MarkCloudSaveDirty("coins_added");
    GoogleSdkRuntime::MarkCloudSaveDirty("item_added");
    EXPECT_TRUE(w.log.Contains(
        "NoCloudSaveService: cloud save is not built yet; progress stays on this device. "
        "reason=coins_added"));
    EXPECT_FALSE(w.log.ContainsSubstring("reason=item_added")) << "said once, not per notice";
}

TEST(GoogleSdkBootstrapFlow, AccountResetClearsTheTokenKeepsTheOrderCacheAndRestarts) {
    FlowWorld w;
    // The order cache and the session are stored before the flow exists, as an earlier run of the
    // game would have left them.
    host::PlayerPrefs::SetString("google_sdk_order_cache", R"({"orders":[{"order_no":"A1"}]})");
    JwtSession stored{.Token = "server-token", .UserId = "u1", .ExpiresAt = 4102444800}; // 2100
    stored.Save();
    GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
    flow.BeginBootstrap({});
    ASSERT_TRUE(w.engine.RunUntil([&] { return flow.IsBootstrapCompleted(); }, 1));
    // No server is configured here, so the stored, unexpired token alone makes this true; the test
    // without a token gets false.
    EXPECT_TRUE(flow.CanUseOnlineFeatures());

    std::optional<std::pair<bool, std::string>> answer;
    GoogleSdkRuntime::SignOut([&](bool ok, const std::string& message) { answer = {ok, message}; });
    // The provider answers at once, so a single frame is enough for the whole reset.
    w.engine.Step(1 / 60.f);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->first);
    EXPECT_FALSE(flow.IsBootstrapCompleted());
    // The fallback "x" differs from the expected value, so a key that was removed instead of
    // overwritten would fail here. The expiry is likewise stored as "0".
    EXPECT_EQ(host::PlayerPrefs::GetString("auth_token", "x"), "");
    EXPECT_EQ(host::PlayerPrefs::GetString("auth_expires_at", "x"), "0");
    EXPECT_EQ(host::PlayerPrefs::GetString("google_sdk_order_cache", ""),
              R"({"orders":[{"order_no":"A1"}]})")
        << "a paid purchase not yet granted survives the sign-out";
    EXPECT_EQ(w.engine.ActiveSceneName(), "Start");
}

TEST(GoogleSdkBootstrapFlow, FailedSignOutChangesNothingAndSaysWhy) {
    FlowWorld w;
    // Set before the flow asks for a sign-out; the provider reads it through its pointer at that
    // moment.
    w.signOut = {false, "credential store locked"};
    GoogleSdkBootstrapFlow& flow = GoogleSdkBootstrapFlow::EnsureInstance();
    flow.BeginBootstrap({});
    ASSERT_TRUE(w.engine.RunUntil([&] { return flow.IsBootstrapCompleted(); }, 1));
    std::optional<std::pair<bool, std::string>> answer;
    flow.SignOut([&](bool ok, const std::string& message) { answer = {ok, message}; });
    w.engine.Step(1 / 60.f);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::make_pair(false, std::string("credential store locked")));
    // A reset would have cleared this state, as in the successful sign-out, so it shows that none
    // took place.
    EXPECT_TRUE(flow.IsBootstrapCompleted());
}
