/*
 * Sends sign-in and sign-out requests to a static method of a native class and hands its JSON
 * answer to the caller who asked. A request stores its callback in a member and then makes the
 * native call; the answer arrives later as a named message, is parsed, and reaches a completion
 * method that takes the callback out and runs it. A native call that fails at once goes through
 * the same completion method. The instance is held in an engine slot, which is released when the
 * component is destroyed.
 */
#include "bus/auth/GoogleIdSignInBridge.h"

#include <utility>

#include "base/Base64.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/plugins/NativePlugins.h"
#include "wire/Crypto.h"

namespace Bus {

namespace {
using BridgeSlot = host::InstanceSlot<GoogleIdSignInBridge>;
}

template <class T> std::optional<T> GoogleIdSignInBridge::ParseJson(const std::string& json) {
    // Empty text gives nullopt without a log line, while unreadable JSON gives nullopt with a
    // warning.
    if (json.empty()) return std::nullopt;
    auto result = ReadJson<T>(json);
    if (result.Failed()) {
        host::Log::Warning("GoogleIdSignInBridge parse failed: " + result.error);
        return std::nullopt;
    }
    return std::move(result.value);
}

// The template's body is in this source file, so other files can link only to the instantiations
// listed here; a new record type needs its own line.
template std::optional<GoogleSignInBridgeResult>
GoogleIdSignInBridge::ParseJson<GoogleSignInBridgeResult>(const std::string&);
template std::optional<GoogleSignOutBridgeResult>
GoogleIdSignInBridge::ParseJson<GoogleSignOutBridgeResult>(const std::string&);

GoogleIdSignInBridge::GoogleIdSignInBridge() {
    // Answers are routed by these strings, so they must match the method names the native class
    // sends to.
    MessageMethod("OnGoogleSignInResult", &GoogleIdSignInBridge::OnGoogleSignInResult);
    MessageMethod("OnGoogleSignOutResult", &GoogleIdSignInBridge::OnGoogleSignOutResult);
}

GoogleIdSignInBridge* GoogleIdSignInBridge::Instance() {
    return BridgeSlot::Current();
}

GoogleIdSignInBridge* GoogleIdSignInBridge::EnsureInstance() {
    if (GoogleIdSignInBridge* existing = Instance()) return existing;
    host::Engine& engine = host::Engine::Current();
    auto* object = host::GameObject::Create(ObjectName);
    // Keeping the object across scene loads lets a pending callback survive a scene change.
    engine.DontDestroyOnLoad(object);
    auto* bridge = object->AddComponent<GoogleIdSignInBridge>();
    BridgeSlot::Set(engine, bridge);
    return bridge;
}

void GoogleIdSignInBridge::OnDestroy() {
    BridgeSlot::Release(engine(), this);
}

std::string GoogleIdSignInBridge::GenerateNonce() {
    return base::Base64UrlEncode(Crypto::RandomBytes(NonceBytes));
}

void GoogleIdSignInBridge::Configure(const std::string& bridgeClassName) {
    nativeClassName = bridgeClassName.empty() ? DefaultNativeClassName : bridgeClassName;
}

void GoogleIdSignInBridge::BeginSignIn(const std::string& webClientId, const std::string& nonce,
                                       bool silent, BridgeCallback callback) {
    // The callback is stored before the native call, so an answer that comes during the call
    // already finds it.
    pendingSignInCallback = std::move(callback);
    host::NativePlugins& plugins = host::NativePlugins::Of(engine());
    host::NativeCallResult call = plugins.CallStatic(
        nativeClassName, "signIn",
        {plugins.CurrentActivity(), std::string(ObjectName), webClientId, nonce, silent});
    // When the call fails, the callback runs before BeginSignIn returns.
    if (!call.ok) {
        GoogleSignInBridgeResult failure;
        failure.errorMessage = call.error;
        CompleteSignIn(failure);
    }
}

void GoogleIdSignInBridge::ClearCredentialState(SignOutBridgeCallback callback) {
    pendingSignOutCallback = std::move(callback);
    host::NativePlugins& plugins = host::NativePlugins::Of(engine());
    host::NativeCallResult call =
        plugins.CallStatic(nativeClassName, "clearCredentialState",
                           {plugins.CurrentActivity(), std::string(ObjectName)});
    if (!call.ok) CompleteSignOut({false, call.error});
}

void GoogleIdSignInBridge::OnGoogleSignInResult(const std::string& json) {
    std::optional<GoogleSignInBridgeResult> parsed = ParseJson<GoogleSignInBridgeResult>(json);
    if (!parsed) {
        // A fresh record has success false, so an unreadable answer still reaches the caller, as a
        // failure.
        parsed.emplace();
        parsed->errorMessage = InvalidSignInPayload;
    }
    CompleteSignIn(*parsed);
}

void GoogleIdSignInBridge::OnGoogleSignOutResult(const std::string& json) {
    std::optional<GoogleSignOutBridgeResult> parsed = ParseJson<GoogleSignOutBridgeResult>(json);
    if (!parsed) {
        parsed.emplace();
        parsed->errorMessage = InvalidSignOutPayload;
    }
    CompleteSignOut({parsed->success, StrOrEmpty(parsed->errorMessage)});
}

void GoogleIdSignInBridge::CompleteSignIn(const GoogleSignInBridgeResult& result) {
    // The member is emptied before the callback runs, so a callback that starts another sign-in
    // does not lose the new one.
    BridgeCallback callback = std::exchange(pendingSignInCallback, nullptr);
    if (callback) callback(result);
}

void GoogleIdSignInBridge::CompleteSignOut(const PlatformSignOutResult& result) {
    SignOutBridgeCallback callback = std::exchange(pendingSignOutCallback, nullptr);
    if (callback) callback(result);
}

} // namespace Bus
