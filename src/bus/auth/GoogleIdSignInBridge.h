// GoogleIdSignInBridge: the receiving end of the platform's sign-in class. It calls the class's
// static "signIn" and "clearCredentialState" through the engine's native plugins, and the class
// answers with a JSON text sent to this object ("GoogleIdSignInBridge") by name, on the main
// thread. At most one sign-in and one sign-out are pending: a new sign-in replaces the pending
// callback, and an answer with nothing pending (or a second answer to one request) is dropped.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bus/auth/GoogleSignInRecords.h"
#include "bus/auth/ILoginProvider.h"
#include "host/objects/Component.h"

namespace Bus {

class GoogleIdSignInBridge : public host::ComponentOf<GoogleIdSignInBridge> {
  public:
    static constexpr const char* ObjectName = "GoogleIdSignInBridge";
    static constexpr const char* DefaultNativeClassName =
        "com.template.googleauth.GoogleCredentialBridge";
    static constexpr const char* InvalidSignInPayload =
        "Google sign-in returned an invalid payload.";
    static constexpr const char* InvalidSignOutPayload =
        "Google sign-out returned an invalid payload.";
    static constexpr int NonceBytes = 24;

    using BridgeCallback = std::function<void(const GoogleSignInBridgeResult&)>;
    using SignOutBridgeCallback = std::function<void(const PlatformSignOutResult&)>;

    GoogleIdSignInBridge();

    // The current engine's bridge, or null; EnsureInstance creates it on a persistent object.
    static GoogleIdSignInBridge* Instance();
    static GoogleIdSignInBridge* EnsureInstance();
    // 24 secure random bytes in URL-safe Base64 without padding: 32 characters.
    static std::string GenerateNonce();

    void Configure(const std::string& bridgeClassName);
    const std::string& NativeClassName() const { return nativeClassName; }
    bool HasPendingSignIn() const { return bool(pendingSignInCallback); }

    void BeginSignIn(const std::string& webClientId, const std::string& nonce, bool silent,
                     BridgeCallback callback);
    void ClearCredentialState(SignOutBridgeCallback callback);

    void OnGoogleSignInResult(const std::string& json);
    void OnGoogleSignOutResult(const std::string& json);

    void OnDestroy() override;

    template <class T> static std::optional<T> ParseJson(const std::string& json);

  private:
    void CompleteSignIn(const GoogleSignInBridgeResult& result);
    void CompleteSignOut(const PlatformSignOutResult& result);

    std::string nativeClassName = DefaultNativeClassName;
    BridgeCallback pendingSignInCallback;
    SignOutBridgeCallback pendingSignOutCallback;
};

} // namespace Bus
