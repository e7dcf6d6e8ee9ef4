// DevCredentialBridge: the desktop's stand-in for the phone's sign-in class, registered in the
// engine's native plugins under the configured class name. Like the platform's, it works on a
// thread of its own and answers by message to the receiving object: a silent attempt signs in
// the remembered local account (or answers noCredentialAvailable); an interactive one opens
// the account chooser in the game window (pick, add by name, or cancel → userCancelled). The
// ID token is a JWT signed with the embedded server's identity key (issuer
// "tangle-dev-identity", audience the web client id, with the nonce and the display name), so
// the server verifies it for real. clearCredentialState forgets the remembered account.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/startup/AccountChooser.h"
#include "app/startup/LocalAccounts.h"
#include "host/plugins/NativePlugins.h"

namespace tangle::startup {

class DevCredentialBridge {
  public:
    static constexpr int64_t TokenLifetimeSeconds = 600;
    static constexpr const char* MissingKeyMessage = "The local identity key is missing.";
    static constexpr const char* NoAccountMessage = "No remembered account on this computer.";
    static constexpr const char* CancelledMessage = "Sign-in was cancelled.";

    struct Options {
        std::string identityKey; // from the embedded server's client settings
        std::filesystem::path accountsFile;
    };

    // Registers the bridge under className with the engine's native plugins, and its chooser
    // in the engine. The bridge lives as long as the registration.
    static void Register(host::Engine& engine, const std::string& className, Options options);

    DevCredentialBridge(host::NativeMessageSender send, Options options);
    ~DevCredentialBridge();
    DevCredentialBridge(const DevCredentialBridge&) = delete;
    DevCredentialBridge& operator=(const DevCredentialBridge&) = delete;

    // From the main thread: the platform calls.
    void SignIn(const host::NativeArgs& args);
    void ClearCredentialState(const host::NativeArgs& args);
    // From the main thread: the chooser's answer.
    void Choose(const ChooserAnswer& answer);

  private:
    void Post(std::function<void()> job);
    void Run();
    void DoSignIn(std::string receiver, std::string clientId, std::string nonce, bool silent);
    // After the chooser's answer: the chosen account's token, or a cancel.
    void FinishChoice(const std::string& receiver, const std::string& clientId,
                      const std::string& nonce, const ChooserAnswer& answer);
    void Answer(const std::string& receiver, const LocalAccount& account,
                const std::string& clientId, const std::string& nonce);
    std::string Mint(const LocalAccount& account, const std::string& clientId,
                     const std::string& nonce) const;

    host::NativeMessageSender send_;
    Options options_;
    LocalAccounts accounts_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::optional<ChooserAnswer> answer_;
    bool stop_ = false;
    // In the browser: the sign-in whose chooser is open, and the life of jobs queued on the
    // page's loop.
    struct Choosing {
        std::string receiver, clientId, nonce;
    };
    std::optional<Choosing> choosing_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::thread thread_; // none in the browser
};

} // namespace tangle::startup
