// GoogleLoginProvider: signs in through the platform's sign-in class (GoogleIdSignInBridge):
// checks the configuration, makes a fresh nonce for every attempt and turns the class's answer
// into a PlatformSignInResult that carries that nonce.
#pragma once

#include "bus/auth/GoogleIdSignInBridge.h"
#include "bus/auth/ILoginProvider.h"
#include "bus/config/GoogleSdkLocalConfig.h"

namespace Bus {

class GoogleLoginProvider final : public ILoginProvider {
  public:
    static constexpr const char* MissingClientIdMessage = "Google Web Client ID is not configured.";

    // config is shared and outlives the provider.
    explicit GoogleLoginProvider(const GoogleSdkLocalConfig* config) : config_(config) {}

    bool IsAvailable() const override;
    void Initialize() override;
    void TrySilentSignIn(host::Component* runner, SignInCallback callback) override;
    void SignInInteractively(host::Component* runner, SignInCallback callback) override;
    void SignOut(host::Component* runner, SignOutCallback callback) override;

  private:
    void BeginSignIn(bool silent, SignInCallback callback);

    const GoogleSdkLocalConfig* config_;
    host::Ref<GoogleIdSignInBridge> bridge_;
};

} // namespace Bus
