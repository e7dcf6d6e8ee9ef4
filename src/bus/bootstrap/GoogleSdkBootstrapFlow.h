// GoogleSdkBootstrapFlow: the long-lived owner of the online layer. Created once on a
// persistent object, it builds the online services from the configuration (the factories of
// BootstrapServices), registers itself with the facade, and runs the bootstrap: fetch the
// legal documents, sign in (silently or through the sign-in screen), exchange the ID token for
// the server token, prepare billing, restore purchases, run the initial cloud sync and the
// start-up order recovery, then complete. It also serves the game later: a fresh server token
// on demand (EnsureJwtSessionReadyRoutine), cloud save notices, saving on pause and quit, a
// token kept fresh during play, and sign-out by a full reset and restart at the "Start" scene.
//
// Every wait is a frame task on this component that checks a flag once per frame; the
// services' callbacks set the flags. Sign-in sequences never overlap (authFlowRunning).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bus/auth/ILoginProvider.h"
#include "bus/bootstrap/OnlineServices.h"
#include "bus/commerce/OrderRecoveryService.h"
#include "bus/commerce/PurchaseFlow.h"
#include "bus/config/GoogleSdkLocalConfig.h"
#include "bus/config/JwtSession.h"
#include "bus/login/LegalBundle.h"
#include "bus/runtime/IRuntimeBootstrapFlow.h"
#include "bus/server/GameServerApi.h"
#include "host/objects/Component.h"

namespace Bus {

class LoginGateway;

using LegalBundleCallback = std::function<void(const ServiceResult<LoginLegalBundleResponseData>&)>;

class GoogleSdkBootstrapFlow : public host::ComponentOf<GoogleSdkBootstrapFlow>,
                               public IRuntimeBootstrapFlow {
  public:
    static constexpr const char* ObjectName = "GoogleSdkBootstrapFlow";
    static constexpr const char* StartSceneName = "Start";
    static constexpr int64_t JwtRefreshWindowSeconds = 3600;
    static constexpr float PurchaseConfirmTimeoutSeconds = 15.0f;
    static constexpr float PurchaseRetryIntervalSeconds = 1.5f;
    // How often, in real seconds, a signed-in run checks whether its token needs refreshing.
    static constexpr float TokenCheckIntervalSeconds = 5.0f;
    // The most the start waits for the server in all (time on a sign-in screen not counted):
    // after it the start stops as when nothing answers.
    static constexpr double StartDeadlineSeconds = 20.0;
    static constexpr const char* ResetBusyMessage = "Authentication is busy. Please try again.";
    static constexpr const char* SignOutFailedMessage = "Sign out failed.";

    GoogleSdkBootstrapFlow() = default;
    GoogleSdkBootstrapFlow(const GoogleSdkBootstrapFlow&) = delete;

    // The current engine's flow, or null; EnsureInstance creates it on a persistent object.
    static GoogleSdkBootstrapFlow* Instance();
    static GoogleSdkBootstrapFlow& EnsureInstance();

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void BeginBootstrap(std::function<void()> onCompleted);
    bool IsBootstrapCompleted() const override { return bootstrapCompleted; }
    // The bootstrap task is running (started and neither completed nor stopped).
    bool IsBootstrapRunning() const { return bootstrapStarted && !bootstrapCompleted; }
    // How many sign-outs (account resets) this run made: a start scene entered after one
    // signs in again, whatever the run decided before it.
    int AccountResets() const { return accountResets; }
    // The last sign-in attempt found the game server unreachable (no answer at all).
    bool ServerUnreachable() const { return serverUnreachable; }
    bool CanUseOnlineFeatures() const;
    bool CanUsePayments() const;

    host::Task EnsureJwtSessionReadyRoutine(bool allowInteractive,
                                            std::function<void(bool)> callback,
                                            bool requireFreshGoogleAuth);
    host::Task AuthenticateWithGameServer(PlatformSignInResult signInResult,
                                          LegalBundle legalBundle,
                                          std::function<void(bool)> callback);
    host::Task LoadLoginLegalBundle(LegalBundleCallback callback);

    void SignOut(AccountResetCallback callback);
    void SwitchAccount(AccountResetCallback callback);
    LoginGateway* GetLoginGateway(bool ensureInstance);
    std::string GetLegalLocale() const;

    static void UpdateLoading(float progress, const std::string& statusKey);
    static std::string GetLocalizedText(const std::string& key);
    static std::string GetLocalizedTextOrFallback(const std::string& key,
                                                  const std::string& fallback);

    const GoogleSdkLocalConfig& Config() const { return config; }
    const JwtSession& Session() const { return jwtSession; }

    // The facade's view of the flow.
    host::Component& Runner() override { return *this; }
    bool HasValidTokenRecord() const override { return jwtSession.HasValidToken(); }
    bool IsOnline() const override {
        return signedInThisRun && !refreshGaveUp && jwtSession.HasValidToken();
    }
    // A token refresh during play failed and the player was told (the run stays offline).
    bool SessionExpired() const { return refreshGaveUp; }
    bool HasBillingPlatform() const override { return billing && billing->IsAvailable(); }
    std::string GetLocalizedStorePrice(const RechargeProductDefinition& definition) const override;
    void StartPurchase(const RechargeProductDefinition* definition,
                       std::function<void()> legacyGrantAction) override;
    host::Task RedeemRoutine(std::string code, RedeemCallback callback) override;
    host::Task RedeemDetailedRoutine(std::string code, RedeemDetailedCallback callback) override;
    host::Task AccountResetRoutine(AccountResetCallback callback) override;
    void MarkCloudSaveDirty(const std::string& reason) override;
    void SaveCloudSaveNow(const std::string& reason) override;

  private:
    void InitializeOnce();
    host::Task BootstrapRoutine();
    host::Task TrySilentGoogleAuth(LegalBundle legalBundle, std::function<void(bool)> callback);
    host::Task WaitForInteractiveGoogleAuth(std::function<void(bool)> callback,
                                            LegalBundle legalBundle,
                                            std::string legalStatusMessage);
    host::Task InteractiveGoogleAuthAttempt(LegalBundle legalBundle,
                                            std::function<void(bool)> callback);
    host::Task KeepTokenFreshRoutine();
    void ResetRuntimeStateForReauth();
    void RestartToStartScene();
    void NoteServerAnswer(int64_t statusCode);
    // The store completed a purchase while none was being bought (paid later).
    void OnLatePurchases(const std::vector<PlatformPurchaseRecord>& late);

    GoogleSdkLocalConfig config;
    JwtSession jwtSession;
    std::unique_ptr<INetworkClient> networkClient;
    std::unique_ptr<GameServerApi> gameServerApi;
    std::unique_ptr<ILoginProvider> loginProvider;
    std::unique_ptr<IPlatformBilling> billing;
    std::unique_ptr<ILegalLocaleProvider> legalLocaleProvider;
    std::unique_ptr<IGameRewardAdapter> rewardAdapter;
    std::unique_ptr<RewardService> rewardService;
    std::unique_ptr<OrderRecoveryService> orderRecoveryService;
    std::unique_ptr<PurchaseFlow> purchaseFlow;
    std::unique_ptr<ICloudSaveService> cloudSaveService;
    host::Ref<LoginGateway> loginGateway;
    bool initialized = false;
    bool bootstrapStarted = false;
    bool bootstrapCompleted = false;
    bool authFlowRunning = false;
    bool serverUnreachable = false;
    bool signedInThisRun = false; // a server token was obtained during this run
    bool refreshGaveUp = false;   // a refresh during play failed; the run stays offline
    bool recoveryRunning = false; // a recovery pass over the order cache (on resume) runs
    int accountResets = 0;
    std::vector<std::function<void()>> pendingBootstrapCompleted;
};

} // namespace Bus
