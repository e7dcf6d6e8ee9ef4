/*
 * Answers sign-in requests from the configuration, without any platform call. Both sign-in methods
 * share Answer and run the callback before returning; the result is a local, so its pointer is
 * valid only during the callback. An empty callback is skipped.
 */
#include "bus/auth/EditorSignInStub.h"

namespace Bus {

PlatformSignInResult EditorSignInStub::Answer() const {
    PlatformSignInResult result;
    // A missing configuration and an empty token get the same answer.
    if (!config_ || IsNullOrEmpty(config_->editorFakeIdToken)) {
        result.NoCredentialAvailable = true;
        result.ErrorMessage = MissingTokenMessage;
        return result;
    }
    result.Success = true;
    result.IdToken = *config_->editorFakeIdToken;
    result.HasIdToken = true;
    result.Nonce = Nonce;
    result.DisplayName = StrOrEmpty(config_->editorFakeDisplayName);
    return result;
}

void EditorSignInStub::TrySilentSignIn(host::Component*, SignInCallback callback) {
    PlatformSignInResult result = Answer();
    if (callback) callback(&result);
}

void EditorSignInStub::SignInInteractively(host::Component*, SignInCallback callback) {
    PlatformSignInResult result = Answer();
    if (callback) callback(&result);
}

void EditorSignInStub::SignOut(host::Component*, SignOutCallback callback) {
    PlatformSignOutResult result{true, ""};
    if (callback) callback(&result);
}

} // namespace Bus
