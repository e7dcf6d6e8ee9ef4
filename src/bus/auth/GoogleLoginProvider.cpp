/*
 * Turns login requests into bridge calls and the bridge's answers into platform results. Silent
 * and interactive sign-in share one path and differ only in a flag. Sign-in and sign-out both run
 * Initialize first, so the bridge exists and has its class name before it is used.
 */
#include "bus/auth/GoogleLoginProvider.h"

#include <utility>

namespace Bus {

bool GoogleLoginProvider::IsAvailable() const {
    return config_ && !IsNullOrEmpty(config_->googleWebClientId);
}

void GoogleLoginProvider::Initialize() {
    bridge_ = GoogleIdSignInBridge::EnsureInstance();
    // A missing config or class name becomes an empty string, which makes the bridge use its
    // default class.
    bridge_->Configure(config_ ? StrOrEmpty(config_->googleCredentialBridgeClassName) : "");
}

void GoogleLoginProvider::TrySilentSignIn(host::Component*, SignInCallback callback) {
    BeginSignIn(true, std::move(callback));
}

void GoogleLoginProvider::SignInInteractively(host::Component*, SignInCallback callback) {
    BeginSignIn(false, std::move(callback));
}

void GoogleLoginProvider::BeginSignIn(bool silent, SignInCallback callback) {
    // This check also guards the dereference of config_ and the client id below.
    if (!IsAvailable()) {
        PlatformSignInResult failure;
        failure.ErrorMessage = MissingClientIdMessage;
        if (callback) callback(&failure);
        return;
    }
    Initialize();
    std::string nonce = GoogleIdSignInBridge::GenerateNonce();
    // The lambda owns copies of the callback and nonce and does not capture the provider, so a
    // late answer does not touch it.
    bridge_->BeginSignIn(
        *config_->googleWebClientId, nonce, silent,
        [callback = std::move(callback), nonce](const GoogleSignInBridgeResult& answer) {
            if (!callback) return;
            PlatformSignInResult result;
            result.Success = answer.success;
            result.UserCancelled = answer.userCancelled;
            result.NoCredentialAvailable = answer.noCredentialAvailable;
            result.ErrorMessage = StrOrEmpty(answer.errorMessage);
            result.IdToken = StrOrEmpty(answer.idToken);
            // StrOrEmpty makes an absent token and an empty one look alike; this flag keeps them
            // apart.
            result.HasIdToken = answer.idToken.has_value();
            result.DisplayName = StrOrEmpty(answer.displayName);
            result.Nonce = nonce;
            // The result is a local, so the pointer is valid only during the callback.
            callback(&result);
        });
}

void GoogleLoginProvider::SignOut(host::Component*, SignOutCallback callback) {
    Initialize();
    bridge_->ClearCredentialState(
        [callback = std::move(callback)](const PlatformSignOutResult& result) {
            if (callback) callback(&result);
        });
}

} // namespace Bus
