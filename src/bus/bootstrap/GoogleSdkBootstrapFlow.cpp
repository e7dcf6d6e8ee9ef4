/*
 * Brings the game online at start-up and owns the services this needs, one flow per engine.
 * InitializeOnce builds them in order of dependence; BeginBootstrap then runs BootstrapRoutine,
 * which signs in, starts billing, restores purchases, syncs the cloud save, recovers open orders
 * and finally runs the queued actions. The flags bootstrapStarted, bootstrapCompleted and
 * authFlowRunning are shared with the sign-in routines and decide what may run at a given moment.
 * Later events such as pause, late purchases and sign-out reuse the same services, and an account
 * reset clears the flags so that the bootstrap can run again.
 */
#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/analytics/Analytics.h"
#include "bus/analytics/LevelEventUploader.h"

#include <algorithm>
#include <utility>

#include "bus/auth/GoogleLoginProvider.h"
#include "bus/bootstrap/BootstrapServices.h"
#include "bus/bootstrap/NoOnlineServices.h"
#include "bus/loading/LoadingView.h"
#include "bus/login/LoginGateway.h"
#include "bus/network/HttpNetworkClient.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/views/ViewManager.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"

namespace Bus {

namespace {

using FlowSlot = host::InstanceSlot<GoogleSdkBootstrapFlow>;

// Uses the factory's object, or the fallback when the factory is empty or returns null. The
// fallback is built by the caller beforehand, so it is made and dropped even when the factory
// delivers. A null fallback is allowed and then means "no service".
template <class T, class Factory, class... Args>
std::unique_ptr<T> MakeOr(const Factory& factory, std::unique_ptr<T> fallback, Args&&... args) {
    if (factory)
        if (auto made = factory(std::forward<Args>(args)...)) return made;
    return fallback;
}

} // namespace

GoogleSdkBootstrapFlow* GoogleSdkBootstrapFlow::Instance() {
    return FlowSlot::Current();
}

// The object is marked to survive scene loads, as the flow has to outlast the start scene.
GoogleSdkBootstrapFlow& GoogleSdkBootstrapFlow::EnsureInstance() {
    if (GoogleSdkBootstrapFlow* existing = Instance()) return *existing;
    auto* object = host::GameObject::Create(ObjectName);
    host::Engine::Current().DontDestroyOnLoad(object);
    return *object->AddComponent<GoogleSdkBootstrapFlow>();
}

void GoogleSdkBootstrapFlow::Awake() {
    host::Engine& world = engine();
    GoogleSdkBootstrapFlow* existing = FlowSlot::In(world);
    // A second flow in the same engine removes itself here, before it registers or builds
    // services, so the first keeps its session and listeners.
    if (existing && existing != this) {
        world.Destroy(gameObject());
        return;
    }
    FlowSlot::Set(world, this);
    world.DontDestroyOnLoad(gameObject());
    GoogleSdkRuntime::Register(this);
    InitializeOnce();
}

// Takes back what Awake registered, in reverse order.
void GoogleSdkBootstrapFlow::OnDestroy() {
    GoogleSdkRuntime::Unregister(this);
    FlowSlot::Release(engine(), this);
}

// Builds the services once; Awake, BeginBootstrap, StartPurchase and AccountResetRoutine all call
// it, and whichever comes first does the work. The order matters, because later services are given
// references to earlier ones.
void GoogleSdkBootstrapFlow::InitializeOnce() {
    if (initialized) return;
    BootstrapServices& services = BootstrapServices::Of(engine());
    config = GoogleSdkLocalConfig::Load(services.settingsFile);
    jwtSession = JwtSession::Load();
    networkClient =
        MakeOr<INetworkClient>(services.makeNetworkClient, std::make_unique<HttpNetworkClient>());
    // Takes the configuration, network client and session, so all three must be set up before it.
    gameServerApi = std::make_unique<GameServerApi>(config, *networkClient, jwtSession);
    auto* uploader = GetComponent<LevelEventUploader>();
    if (!uploader) uploader = gameObject()->AddComponent<LevelEventUploader>();
    host::Ref<GoogleSdkBootstrapFlow> online(this);
    // The reference is tested at each question, so an uploader that outlives the flow is told it
    // is offline.
    uploader->Bind(*gameServerApi, [online] { return online && online->IsOnline(); });
    loginProvider = MakeOr<ILoginProvider>(services.makeLoginProvider,
                                           std::make_unique<GoogleLoginProvider>(&config), config);
    billing = MakeOr<IPlatformBilling>(services.makeBilling, std::make_unique<NoPlatformBilling>(),
                                       config);
    // May stay null; GetLegalLocale then supplies the default.
    legalLocaleProvider = MakeOr<ILegalLocaleProvider>(services.makeLegalLocaleProvider, nullptr);
    host::Ref<GoogleSdkBootstrapFlow> self(this);
    // May be null as well; RewardService takes a plain pointer for that reason, while
    // rewardAdapter keeps the ownership.
    rewardAdapter = services.makeRewardAdapter ? services.makeRewardAdapter() : nullptr;
    rewardService = std::make_unique<RewardService>(rewardAdapter.get());
    orderRecoveryService = std::make_unique<OrderRecoveryService>(
        *gameServerApi, *rewardService,
        [self](const std::string& reason) {
            if (self) self->SaveCloudSaveNow(reason);
        },
        services.coinAmountForSlot);
    // The sign-in it is given may show the screen but does not insist on a fresh one, so a buyer
    // with a usable token and no open consent goes straight on.
    purchaseFlow = std::make_unique<PurchaseFlow>(
        *this, billing.get(), *gameServerApi, *orderRecoveryService,
        [this](std::function<void(bool)> callback) {
            return EnsureJwtSessionReadyRoutine(true, std::move(callback), false);
        });
    // Set only after orderRecoveryService exists, because OnLatePurchases uses it without a check.
    billing->SetLatePurchaseListener([self](const std::vector<PlatformPurchaseRecord>& late) {
        if (self) self->OnLatePurchases(late);
    });
    cloudSaveService = MakeOr<ICloudSaveService>(
        services.makeCloudSave, std::make_unique<NoCloudSaveService>(), *gameServerApi, config);
    initialized = true;
    // Makes the sign-in screen ahead of time, with the configured policy applied.
    GetLoginGateway(true);
}

// Judged by the token alone: one loaded from an earlier run counts before any sign-in in this run.
bool GoogleSdkBootstrapFlow::CanUseOnlineFeatures() const {
    return jwtSession.HasValidToken();
}

bool GoogleSdkBootstrapFlow::CanUsePayments() const {
    return CanUseOnlineFeatures() && HasBillingPlatform();
}

// Runs the action at once if the bootstrap is complete, and otherwise queues it and starts the
// routine unless it is already running. After a failed start the queue is kept: if A was queued
// before the failure and B comes with the retry, success runs A, then B.
void GoogleSdkBootstrapFlow::BeginBootstrap(std::function<void()> onCompleted) {
    InitializeOnce();
    if (bootstrapCompleted) {
        if (onCompleted) onCompleted();
        return;
    }
    if (onCompleted) pendingBootstrapCompleted.push_back(std::move(onCompleted));
    if (!bootstrapStarted) {
        bootstrapStarted = true; // a second call before the task's first frame adds its action only
        StartTask(BootstrapRoutine());
    }
}

// The start-up sequence. Each step is awaited before the next begins, and only a failed sign-in
// stops it; the other steps report that they ended, not whether they succeeded.
host::Task GoogleSdkBootstrapFlow::BootstrapRoutine() {
    bootstrapStarted = true;
    serverUnreachable = false;
    // Limits the start's server requests as a whole; both ways out of the routine close it again.
    gameServerApi->Budget().Open(StartDeadlineSeconds);
    loginProvider->Initialize();
    UpdateLoading(0.24f, "loading_status_checking_google");

    // Steps that belong to the flow run as child tasks (co_await): the flow goes on in the
    // frame a step ends, and a callback that answers at once costs no frame either.
    bool authReady = false;
    std::function<void(bool)> onReady = [&](bool ready) { authReady = ready; };
    // Interactive and fresh: at start-up a stored token alone is not enough.
    co_await EnsureJwtSessionReadyRoutine(true, onReady, true);
    // With no client or server configuration the game starts offline. With both, a failed sign-in
    // ends the routine but resets bootstrapStarted, so BeginBootstrap can be called again to
    // retry.
    if (!authReady && config.HasGoogleClientConfig() && config.HasGameServerConfig()) {
        host::Log::Warning(std::string("GoogleSdkBootstrapFlow: bootstrap stopped without a "
                                       "server token. serverUnreachable=") +
                           (serverUnreachable ? "True" : "False"));
        gameServerApi->Budget().Close();
        bootstrapStarted = false;
        co_return;
    }

    UpdateLoading(0.72f, "loading_status_preparing_services");
    bool billingInitDone = false;
    // The success flag is ignored on purpose of the wait: a store that fails to start must not
    // hold up the game.
    billing->Initialize(*this, RechargeProductCatalog::Instance().AllProducts(),
                        [&](bool, const std::string&) { billingInitDone = true; });
    if (!billingInitDone) co_await host::Wait::Until([&] { return billingInitDone; });

    // The steps inside need the server, so a start without a token skips them and goes straight
    // into the game.
    if (jwtSession.HasValidToken()) {
        bool restoreDone = false;
        billing->RestorePurchases(*this, [&](const std::vector<PlatformPurchaseRecord>& owned) {
            // A purchase the store holds but the cache lost (killed in between) is cached
            // here, so the recovery below still grants it.
            orderRecoveryService->AdoptRestoredPurchases(owned);
            restoreDone = true;
        });
        if (!restoreDone) co_await host::Wait::Until([&] { return restoreDone; });

        UpdateLoading(0.86f, "loading_status_syncing_account");
        bool syncDone = false;
        // Awaited before RecoverStartup, so that rewards are not granted while the initial sync is
        // still under way.
        cloudSaveService->TryInitialSync(*this, [&] { syncDone = true; });
        if (!syncDone) co_await host::Wait::Until([&] { return syncDone; });

        UpdateLoading(0.94f, "loading_status_finalizing");
        bool recoverDone = false;
        orderRecoveryService->RecoverStartup(*this, billing.get(), [&] { recoverDone = true; });
        if (!recoverDone) co_await host::Wait::Until([&] { return recoverDone; });
    }

    UpdateLoading(0.98f, "loading_status_entering_game");
    gameServerApi->Budget().Close();
    // Set before the actions run, so an action that calls BeginBootstrap is answered at once
    // instead of being queued.
    bootstrapCompleted = true;
    if (LoginGateway* gateway = GetLoginGateway(false)) gateway->Hide();
    // The list is moved out first, because an action may add to the member or clear it while the
    // loop runs.
    std::vector<std::function<void()>> completed = std::exchange(pendingBootstrapCompleted, {});
    for (auto& action : completed)
        if (action) action();
    // Started only after a sign-in in this run; the routine also skips its checks until
    // bootstrapCompleted is set.
    if (signedInThisRun) StartTask(KeepTokenFreshRoutine());
}

// ---------------------------------------------------------------- cloud save, pause, quit

void GoogleSdkBootstrapFlow::MarkCloudSaveDirty(const std::string& reason) {
    // Null until InitializeOnce has made the service; a call before that does nothing.
    if (cloudSaveService) cloudSaveService->MarkDirty(*this, reason, CanUseOnlineFeatures());
}

void GoogleSdkBootstrapFlow::SaveCloudSaveNow(const std::string& reason) {
    if (cloudSaveService) cloudSaveService->SaveNow(*this, reason, CanUseOnlineFeatures());
}

// Saves when the game goes to the background and looks for finished orders when it returns.
// Recovery on return needs a completed bootstrap, a valid token, and no other recovery or purchase
// in progress, so that the same order isn't worked on twice.
void GoogleSdkBootstrapFlow::OnApplicationPause(bool paused) {
    if (paused) {
        SaveCloudSaveNow("application_pause");
        return;
    }
    // Back in the game: a purchase the store or the server finished meanwhile is granted now.
    if (!bootstrapCompleted || recoveryRunning || !jwtSession.HasValidToken()) return;
    if (purchaseFlow && purchaseFlow->PurchaseFlowRunning()) return;
    // Set before the call, because RecoverStartup may answer inside it; set afterwards, the flag
    // would stay true and block later recoveries.
    recoveryRunning = true;
    host::Ref<GoogleSdkBootstrapFlow> self(this);
    orderRecoveryService->RecoverStartup(*this, billing.get(), [self] {
        if (self) self->recoveryRunning = false;
    });
}

// Handles purchases the store reports outside a running purchase. They are cached in any case;
// without a token they wait there for a later recovery.
void GoogleSdkBootstrapFlow::OnLatePurchases(const std::vector<PlatformPurchaseRecord>& late) {
    // Cached first, so a purchase the server cannot confirm now is finished by a later start.
    orderRecoveryService->AdoptRestoredPurchases(late);
    if (!jwtSession.HasValidToken()) return;
    // A purchase in another state, such as a payment still pending, stays in the cache and is not
    // sent to the server yet.
    for (const auto& purchase : late)
        if (purchase.PurchaseState == "PURCHASED")
            orderRecoveryService->ResolvePendingPurchase(*this, purchase.ObfuscatedAccountId,
                                                         purchase.PurchaseToken, nullptr);
}

void GoogleSdkBootstrapFlow::OnApplicationQuit() {
    SaveCloudSaveNow("application_quit");
}

// ---------------------------------------------------------------- purchases

std::string
GoogleSdkBootstrapFlow::GetLocalizedStorePrice(const RechargeProductDefinition& definition) const {
    // An empty string tells the caller that no store price is known.
    return billing && !definition.Id().empty() ? billing->GetLocalizedPrice(definition.Id()) : "";
}

void GoogleSdkBootstrapFlow::StartPurchase(const RechargeProductDefinition* definition,
                                           std::function<void()>) {
    InitializeOnce();
    purchaseFlow->StartPurchase(definition);
}

// ---------------------------------------------------------------- sign-out and reset

void GoogleSdkBootstrapFlow::SignOut(AccountResetCallback callback) {
    StartTask(AccountResetRoutine(std::move(callback)));
}

// Takes the same steps as SignOut: the restart leads back to the start scene, and the next
// bootstrap demands a fresh sign-in, where another account can be used.
void GoogleSdkBootstrapFlow::SwitchAccount(AccountResetCallback callback) {
    StartTask(AccountResetRoutine(std::move(callback)));
}

// Signs out of the provider first and touches the local session only if that succeeds, so after a
// failure the player is still signed in.
host::Task GoogleSdkBootstrapFlow::AccountResetRoutine(AccountResetCallback callback) {
    InitializeOnce();
    // A sign-in in progress would write its token into the session being cleared, so the reset is
    // refused.
    if (authFlowRunning) {
        if (callback) callback(false, ResetBusyMessage);
        co_return;
    }
    loginProvider->Initialize();
    std::optional<PlatformSignOutResult> result;
    bool done = false;
    loginProvider->SignOut(this, [&](const PlatformSignOutResult* r) {
        if (r) result = *r;
        done = true;
    });
    if (!done) co_await host::Wait::Until([&] { return done; });
    if (result && result->Success) {
        ResetRuntimeStateForReauth();
        // Called before the scene is replaced, while the caller's screen is still there.
        if (callback) callback(true, "");
        RestartToStartScene();
        co_return;
    }
    // A null answer has no message of its own, so the general one is used.
    if (callback) callback(false, result ? result->ErrorMessage : SignOutFailedMessage);
}

// Returns the flow to its state before the bootstrap, while the services from InitializeOnce stay
// in use.
void GoogleSdkBootstrapFlow::ResetRuntimeStateForReauth() {
    // The order-recovery cache is left alone on purpose: a paid purchase that was not yet
    // granted must survive a sign-out and be granted to the next sign-in.
    jwtSession.Clear();
    // Saving the cleared session keeps the next start from loading the old token.
    jwtSession.Save();
    Analytics::ForgetAccountsEvents();
    bootstrapStarted = false;
    bootstrapCompleted = false;
    authFlowRunning = false;
    signedInThisRun = false;
    refreshGaveUp = false;
    pendingBootstrapCompleted.clear();
    ++accountResets;
}

void GoogleSdkBootstrapFlow::RestartToStartScene() {
    if (LoginGateway* gateway = GetLoginGateway(false)) gateway->Hide();
    LoadingView::CloseView();
    ViewManager::ClearInfo();
    engine().LoadScene(StartSceneName);
}

// ---------------------------------------------------------------- helpers

LoginGateway* GoogleSdkBootstrapFlow::GetLoginGateway(bool ensureInstance) {
    if (loginGateway) return loginGateway.get();
    if (!ensureInstance) return nullptr;
    // The screen lives on the scene's view layer: a later scene builds it anew, with the
    // configured policy again.
    loginGateway = LoginGateway::EnsureInstance();
    if (loginGateway)
        loginGateway->SetClientPolicy(config.allowLoginWhenNoLegalDocument,
                                      config.requireAgreementCheckbox);
    return loginGateway.get();
}

std::string GoogleSdkBootstrapFlow::GetLegalLocale() const {
    return legalLocaleProvider ? legalLocaleProvider->GetLegalLocale() : "en-US";
}

void GoogleSdkBootstrapFlow::UpdateLoading(float progress, const std::string& statusKey) {
    LoadingView::Report(progress, statusKey);
}

// A lookup that returns the key itself is taken as "no text" and becomes an empty string, so raw
// keys don't reach the player.
std::string GoogleSdkBootstrapFlow::GetLocalizedText(const std::string& key) {
    std::string text = ConfigCtrl::GetStringByKey(key);
    return text == key ? "" : text;
}

// The fallback also replaces a text that exists but is empty.
std::string GoogleSdkBootstrapFlow::GetLocalizedTextOrFallback(const std::string& key,
                                                               const std::string& fallback) {
    std::string text = GetLocalizedText(key);
    return text.empty() ? fallback : text;
}

} // namespace Bus
