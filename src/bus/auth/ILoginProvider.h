// ILoginProvider: how the online bootstrap signs a player in with their account and out again.
// Every operation answers through its callback, once; the runner is the object on whose frame
// loop a provider may wait.
#pragma once

#include <functional>
#include <string>

#include "host/objects/Component.h"

namespace Bus {

struct PlatformSignInResult {
    bool Success = false;
    bool UserCancelled = false;         // the player dismissed the sign-in
    bool NoCredentialAvailable = false; // no usable account or credential
    std::string ErrorMessage;
    std::string IdToken; // "" when the answer carried none
    std::string Nonce;   // the nonce the token was requested with
    std::string DisplayName;
    bool HasIdToken = false; // false: the server is sent a null id_token
};

struct PlatformSignOutResult {
    bool Success = false;
    std::string ErrorMessage;
};

using SignInCallback = std::function<void(const PlatformSignInResult*)>;
using SignOutCallback = std::function<void(const PlatformSignOutResult*)>;

class ILoginProvider {
  public:
    virtual ~ILoginProvider() = default;
    virtual bool IsAvailable() const = 0;
    virtual void Initialize() = 0;
    virtual void TrySilentSignIn(host::Component* runner, SignInCallback callback) = 0;
    virtual void SignInInteractively(host::Component* runner, SignInCallback callback) = 0;
    virtual void SignOut(host::Component* runner, SignOutCallback callback) = 0;
};

} // namespace Bus
