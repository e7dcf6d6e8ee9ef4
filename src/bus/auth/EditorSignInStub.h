// EditorSignInStub: a sign-in provider for runs away from any platform sign-in class. It
// answers at once with the fixed ID token of the configuration (editorFakeIdToken), or that
// no credential is available when none is set.
#pragma once

#include "bus/auth/ILoginProvider.h"
#include "bus/config/GoogleSdkLocalConfig.h"

namespace Bus {

class EditorSignInStub final : public ILoginProvider {
  public:
    static constexpr const char* MissingTokenMessage = "Editor fake id token is not configured.";
    static constexpr const char* Nonce = "editor-nonce";

    explicit EditorSignInStub(const GoogleSdkLocalConfig* config) : config_(config) {}

    bool IsAvailable() const override { return true; }
    void Initialize() override {}
    void TrySilentSignIn(host::Component* runner, SignInCallback callback) override;
    void SignInInteractively(host::Component* runner, SignInCallback callback) override;
    void SignOut(host::Component* runner, SignOutCallback callback) override;

  private:
    PlatformSignInResult Answer() const;
    const GoogleSdkLocalConfig* config_;
};

} // namespace Bus
