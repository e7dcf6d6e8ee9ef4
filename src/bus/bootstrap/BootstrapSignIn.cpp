// The sign-in half of the bootstrap flow: a usable server token on demand, the legal bundle,
// silent and interactive sign-in, the exchange of the ID token for the server token, and the
// check that keeps a signed-in run's token fresh.
#include <utility>

#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/config/LoginLegalConsentStore.h"
#include "bus/loading/LoadingView.h"
#include "bus/login/LoginGateway.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "bus/views/TopLayerView.h"
#include "host/Log.h"

namespace Bus {

namespace {

// Tells whether the player must still accept the legal documents before signing in. The checks run
// from "nothing to accept" to "already accepted", so the consent store is read only when consent
// is really asked for.
bool NeedsConsent(const LegalBundle& bundle, const GoogleSdkLocalConfig& config) {
    // A null bundle is what a failed load leaves behind; without documents there is nothing to
    // accept, so sign-in goes on.
    if (!bundle || !bundle->documents || bundle->documents->empty()) return false;
    // Either side can demand the checkbox: with require_checkbox false and
    // requireAgreementCheckbox true, consent is still needed.
    if (!bundle->require_checkbox && !config.requireAgreementCheckbox) return false;
    return !LoginLegalConsentStore::IsAccepted(bundle.get());
}

} // namespace

// Called with the status of a finished request: 0 sets the flag, while 401 or 500 clears it,
// because a server that refuses has still answered.
void GoogleSdkBootstrapFlow::NoteServerAnswer(int64_t statusCode) {
    // No status at all: nothing answered (refused, unreachable, timed out).
    serverUnreachable = statusCode == 0;
}

// Turns the callback-style request into an awaitable step. The callback gets failures as well as
// successes, and the result it is handed lives in this task's frame, so it must copy what it wants
// to keep.
host::Task GoogleSdkBootstrapFlow::LoadLoginLegalBundle(LegalBundleCallback callback) {
    std::optional<ServiceResult<LoginLegalBundleResponseData>> result;
    gameServerApi->GetLoginLegalBundle(
        this, GetLegalLocale(),
        [&](ServiceResult<LoginLegalBundleResponseData> r) { result = std::move(r); });
    co_await host::Wait::Until([&] { return result.has_value(); });
    if (callback) callback(*result);
}

// Gets a usable server token by the least intrusive way that works: the stored token, then a
// silent sign-in, then the sign-in screen if allowInteractive permits it. The callback, when
// given, is called once on every path that ends, and requireFreshGoogleAuth rules out the stored
// token.
host::Task GoogleSdkBootstrapFlow::EnsureJwtSessionReadyRoutine(bool allowInteractive,
                                                                std::function<void(bool)> callback,
                                                                bool requireFreshGoogleAuth) {
    // Without both configurations no sign-in is possible, so the answer is false at once.
    // BootstrapRoutine tests the same two conditions to tell this case from a failed sign-in.
    if (!config.HasGoogleClientConfig() || !config.HasGameServerConfig()) {
        if (callback) callback(false);
        co_return;
    }
    // Another sign-in is under way. After it ends the checks below run afresh, so a token it
    // obtained can be reused here.
    if (authFlowRunning) co_await host::Wait::Until([&] { return !authFlowRunning; });

    UpdateLoading(0.34f, "loading_status_fetching_legal");
    std::optional<ServiceResult<LoginLegalBundleResponseData>> legal;
    LegalBundleCallback onLegal = [&](const ServiceResult<LoginLegalBundleResponseData>& r) {
        legal = r;
    };
    // LoadLoginLegalBundle calls back before it ends, so legal holds a value once this await
    // returns.
    co_await LoadLoginLegalBundle(onLegal);

    LegalBundle bundle;
    std::string legalStatusMessage;
    if (legal->Success && legal->Data) {
        // A shared copy, because the sign-in screen and the attempts started from it each hold on
        // to the bundle.
        bundle = std::make_shared<LoginLegalBundleResponseData>(*legal->Data);
    } else {
        // If the server answered with an error, say 500, the flow goes on with a null bundle and
        // hands this message to the sign-in screen. Only status 0 ends it here.
        legalStatusMessage = ConfigCtrl::GetStringByKey(CustomLanguageKey::GoogleLoginLegalFailed);
        NoteServerAnswer(legal->StatusCode);
        if (serverUnreachable) {
            // Signing in needs the server as well: offer retry or offline play instead of a
            // sign-in screen that cannot succeed.
            host::Log::Warning("GoogleSdkBootstrapFlow: game server unreachable. message=" +
                               StrOrEmpty(legal->ErrorMessage));
            if (callback) callback(false);
            co_return;
        }
    }

    bool result = false;
    std::function<void(bool)> finish = [&](bool r) { result = r; };
    // Consent is checked before the token, so newly required terms bring up the screen even when
    // the stored token is still valid. A caller that forbids interaction gets false instead.
    if (NeedsConsent(bundle, config)) {
        if (!allowInteractive) {
            if (callback) callback(false);
            co_return;
        }
        // While this is set, other callers wait above, the token check skips its turn and an
        // account reset is refused. It must be cleared before the callback, which may start one of
        // these itself.
        authFlowRunning = true;
        co_await WaitForInteractiveGoogleAuth(finish, bundle, legalStatusMessage);
        authFlowRunning = false;
        if (callback) callback(result);
        co_return;
    }

    // A token that is valid but inside the refresh window is not reused; it is renewed through the
    // sign-in below.
    if (!requireFreshGoogleAuth && jwtSession.HasValidToken() &&
        !jwtSession.ShouldRefreshToken(JwtRefreshWindowSeconds)) {
        if (callback) callback(true);
        co_return;
    }
    authFlowRunning = true;
    co_await TrySilentGoogleAuth(bundle, finish);
    // The silent attempt also contacts the game server and may have found it unreachable; the
    // screen would then fail in the same way.
    if (!result && allowInteractive && !serverUnreachable)
        co_await WaitForInteractiveGoogleAuth(finish, bundle, legalStatusMessage);
    authFlowRunning = false;
    if (callback) callback(result);
}

// Signs in without showing the sign-in screen. A null or unsuccessful answer from the provider
// gives false; a successful one still has to pass the server.
host::Task GoogleSdkBootstrapFlow::TrySilentGoogleAuth(LegalBundle legalBundle,
                                                       std::function<void(bool)> callback) {
    UpdateLoading(0.28f, "loading_status_checking_google");
    host::Ref<GoogleSdkBootstrapFlow> self(this);
    std::optional<PlatformSignInResult> signInResult;
    bool signInDone = false;
    loginProvider->TrySilentSignIn(this, [&, self](const PlatformSignInResult* r) {
        if (!self) return; // this task's frame went with the flow
        if (r) signInResult = *r;
        signInDone = true;
    });
    // The provider may answer inside the call itself, in which case there is nothing to wait for.
    if (!signInDone) co_await host::Wait::Until([&] { return signInDone; });
    if (signInResult && signInResult->Success) {
        // The callback is handed over whole, so this path must return without calling it again.
        co_await AuthenticateWithGameServer(*signInResult, legalBundle, std::move(callback));
        co_return;
    }
    if (callback) callback(false);
}

// Shows the sign-in screen and waits until an attempt succeeds. A failed or cancelled attempt
// leaves completed false, so the screen stays and the player can try again; false is reported only
// when no screen can be made.
host::Task GoogleSdkBootstrapFlow::WaitForInteractiveGoogleAuth(std::function<void(bool)> callback,
                                                                LegalBundle legalBundle,
                                                                std::string legalStatusMessage) {
    bool success = false, completed = false;
    LoginGateway* gateway = GetLoginGateway(true);
    if (!gateway) {
        if (callback) callback(false);
        co_return;
    }
    LoadingView::CloseView();
    gateway->SetLegalBundle(legalBundle);
    host::Ref<GoogleSdkBootstrapFlow> self(this);
    gateway->Show(
        [self, legalBundle, &success, &completed] {
            if (!self) return;
            // The action is a plain function and cannot await, so the attempt runs as its own
            // task. It reports through success and completed, which live in the frame waiting
            // below.
            self->StartTask(self->InteractiveGoogleAuthAttempt(legalBundle, [&](bool r) {
                success = r;
                if (r) completed = true;
            }));
        },
        legalStatusMessage);
    co_await host::Wait::Until([&] { return completed; });
    // Looked up again instead of using gateway, since the screen may have gone during the wait.
    if (LoginGateway* shown = GetLoginGateway(false)) shown->Hide();
    LoadingView::OpenView();
    // AuthenticateWithGameServer has already reported this same step, but before the loading view
    // was reopened.
    UpdateLoading(0.6f, "google_login_status_success");
    // Only the start-up closes the loading view on its way into the game; a sign-in during
    // play (a purchase, a gift code) closes it itself, or it would cover the game for good.
    if (bootstrapCompleted) LoadingView::CloseView();
    if (callback) callback(success);
}

// One try from the sign-in screen: the provider's sign-in, then the server exchange. Each failure
// clears the screen's busy state before the callback, so another try can start.
host::Task
GoogleSdkBootstrapFlow::InteractiveGoogleAuthAttempt(LegalBundle legalBundle,
                                                     std::function<void(bool)> callback) {
    host::Ref<GoogleSdkBootstrapFlow> self(this);
    std::optional<PlatformSignInResult> signInResult;
    bool signInDone = false;
    loginProvider->SignInInteractively(this, [&, self](const PlatformSignInResult* r) {
        if (!self) return;
        if (r) signInResult = *r;
        signInDone = true;
    });
    if (!signInDone) co_await host::Wait::Until([&] { return signInDone; });
    if (signInResult && signInResult->Success) {
        bool authSuccess = false;
        // A callback of its own, so the screen is updated before the caller hears the result.
        std::function<void(bool)> onAuth = [&](bool r) { authSuccess = r; };
        co_await AuthenticateWithGameServer(*signInResult, legalBundle, onAuth);
        LoginGateway* gateway = GetLoginGateway(false);
        if (authSuccess) {
            if (gateway) gateway->SetStatusByKey(CustomLanguageKey::GoogleLoginStatusSuccess);
            if (callback) callback(true);
        } else {
            // The failure text was already set by AuthenticateWithGameServer; only the busy state
            // is left to clear.
            if (gateway) gateway->SetBusy(false);
            if (callback) callback(false);
        }
        co_return;
    }
    if (LoginGateway* gateway = GetLoginGateway(false)) {
        // A null answer counts as a failure, not as a cancellation.
        gateway->SetStatusByKey(signInResult && signInResult->UserCancelled
                                    ? CustomLanguageKey::GoogleLoginStatusCanceled
                                    : CustomLanguageKey::GoogleLoginStatusFailed);
        gateway->SetBusy(false);
    }
    if (callback) callback(false);
}

// Exchanges the provider's ID token for the game server's own token and stores it. The parameters
// are taken by value because the task outlives the call that starts it.
host::Task GoogleSdkBootstrapFlow::AuthenticateWithGameServer(PlatformSignInResult signInResult,
                                                              LegalBundle legalBundle,
                                                              std::function<void(bool)> callback) {
    // Read at the time of the exchange, so consent stored since the earlier check is sent too.
    bool accepted = LoginLegalConsentStore::IsAccepted(legalBundle.get());
    UpdateLoading(0.46f, "loading_status_verifying_login");
    GoogleAuthRequest request;
    if (signInResult.HasIdToken) request.id_token = signInResult.IdToken;
    request.nonce = signInResult.Nonce;
    request.display_name = signInResult.DisplayName;
    request.accepted_terms = accepted;
    std::optional<ServiceResult<AuthResponseData>> result;
    gameServerApi->AuthenticateWithGoogle(
        this, request, [&](ServiceResult<AuthResponseData> r) { result = std::move(r); });
    co_await host::Wait::Until([&] { return result.has_value(); });
    // Noted on success as well, so that a real answer clears an earlier unreachable mark.
    NoteServerAnswer(result->StatusCode);
    if (result->Success && result->Data) {
        jwtSession.UpdateFromAuth(&*result->Data);
        // Saved at once, so the next start can load this session.
        jwtSession.Save();
        signedInThisRun = true;
        refreshGaveUp = false;
        host::Log::Info("GoogleSdkBootstrapFlow: signed in. userId=" + jwtSession.UserId +
                        " token=" + host::Log::MaskToken(jwtSession.Token));
        UpdateLoading(0.6f, "google_login_status_success");
        if (callback) callback(true);
        co_return;
    }
    host::Log::Warning("GoogleSdkBootstrapFlow: server authentication failed. status=" +
                       std::to_string(result->StatusCode) +
                       " message=" + StrOrEmpty(result->ErrorMessage));
    LoginGateway* gateway = GetLoginGateway(false);
    // A silent attempt fails with no screen visible, and then there is no status line to write to.
    if (gateway && gateway->IsVisible())
        gateway->SetStatusByKey(CustomLanguageKey::GoogleLoginStatusFailed);
    if (callback) callback(false);
}

host::Task GoogleSdkBootstrapFlow::KeepTokenFreshRoutine() {
    // One refresh per expiry (or per 401, which clears the token): when it fails the player
    // is told once and plays on offline; the next start signs in again.
    while (signedInThisRun && !refreshGaveUp) {
        co_await host::Wait::RealSeconds(TokenCheckIntervalSeconds);
        // A skipped turn is made up at the next interval. Renewing now could change the token
        // under a sign-in or purchase in progress.
        if (!bootstrapCompleted || authFlowRunning ||
            (purchaseFlow && purchaseFlow->PurchaseFlowRunning()))
            continue;
        if (!jwtSession.ShouldRefreshToken(JwtRefreshWindowSeconds)) continue;
        host::Log::Info("GoogleSdkBootstrapFlow: refreshing the server token.");
        bool ready = false;
        std::function<void(bool)> onReady = [&](bool r) { ready = r; };
        // Without interaction, so the player is not pulled out of the game by a sign-in screen;
        // terms that need new consent therefore count as a failed refresh.
        co_await EnsureJwtSessionReadyRoutine(false, onReady, false);
        if (!ready) {
            refreshGaveUp = true;
            host::Log::Warning("GoogleSdkBootstrapFlow: token refresh failed; playing offline.");
            TopLayerView::FloatingText(CustomLanguageKey::OnlineSessionExpired);
        }
    }
}

} // namespace Bus
