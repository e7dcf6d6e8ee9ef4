/*
 * Answers sign-in and sign-out calls with JSON messages, using accounts kept on this computer and
 * tokens it signs itself. The calls come in on the main thread and are queued as jobs, which run
 * one at a time on a worker thread, or on the page's loop in the browser. An interactive sign-in
 * sends the account list to the chooser and continues once Choose brings the answer. The account
 * store is touched by those jobs alone, so it has no lock; the mutex guards the queue, the pending
 * answer and the stop flag.
 */
#include "app/startup/DevCredentialBridge.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "host/Log.h"
#include "host/engine/EngineFwd.h"
#if defined(__EMSCRIPTEN__)
#include "app/browser/BrowserLoop.h"
#endif
#include "wire/DevIdentityToken.h"

namespace tangle::startup {

namespace {

constexpr const char* SignInAnswer = "OnGoogleSignInResult";
constexpr const char* SignOutAnswer = "OnGoogleSignOutResult";

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The flag names the kind of failure for the receiver: "userCancelled" gives success false, the
// message and userCancelled true. With null, the answer carries just success and the message.
std::string Failure(const char* flag, const std::string& message) {
    Bus::Json answer = {{"success", false}, {"errorMessage", message}};
    if (flag) answer[flag] = true;
    return answer.dump();
}

} // namespace

void DevCredentialBridge::Register(host::Engine& engine, const std::string& className,
                                   Options options) {
    auto& plugins = host::NativePlugins::Of(engine);
    auto bridge = std::make_shared<DevCredentialBridge>(plugins.Sender(), std::move(options));
    // The registered functions own the bridge. The chooser sits on a persistent object and gets a
    // weak pointer, so it does not keep the bridge and its thread alive after the registration is
    // gone.
    std::weak_ptr<DevCredentialBridge> weak = bridge;
    AccountChooser::Ensure(engine).onAnswer = [weak](const ChooserAnswer& answer) {
        if (auto alive = weak.lock()) alive->Choose(answer);
    };
    plugins.RegisterClass(
        className,
        host::NativeClass()
            .Static("signIn", [bridge](const host::NativeArgs& args) { bridge->SignIn(args); })
            .Static("clearCredentialState", [bridge](const host::NativeArgs& args) {
                bridge->ClearCredentialState(args);
            }));
}

DevCredentialBridge::DevCredentialBridge(host::NativeMessageSender send, Options options)
    : send_(std::move(send)), options_(std::move(options)), accounts_(options_.accountsFile) {
#if !defined(__EMSCRIPTEN__)
    // Started in the constructor's body, when the members that Run uses are already built.
    thread_ = std::thread([this] { Run(); });
#endif
}

DevCredentialBridge::~DevCredentialBridge() {
    {
        // Set under the lock so that a worker about to wait cannot miss it. The join must finish
        // before the members go, because the running job still uses them.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void DevCredentialBridge::Post(std::function<void()> job) {
#if defined(__EMSCRIPTEN__)
    // One thread in the browser: the bridge's work runs on the page's loop, between frames.
    return browser::BrowserLoop::RunLater(0, alive_, std::move(job));
#endif
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void DevCredentialBridge::Run() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // Stop is tested before the queue, so jobs still waiting at shutdown are dropped, not
            // run.
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs with the mutex released: a sign-in job locks it again itself, and Post must be able
        // to add jobs meanwhile.
        job();
    }
}

void DevCredentialBridge::SignIn(const host::NativeArgs& args) {
    // The arguments are read here and copied into the job, because args is a reference that may be
    // gone by the time the job runs.
    std::string receiver = host::NativeArg<std::string>(args, 1);
    std::string clientId = host::NativeArg<std::string>(args, 2);
    std::string nonce = host::NativeArg<std::string>(args, 3);
    bool silent = host::NativeArg<bool>(args, 4, true);
    Post(
        [this, receiver, clientId, nonce, silent] { DoSignIn(receiver, clientId, nonce, silent); });
}

void DevCredentialBridge::ClearCredentialState(const host::NativeArgs& args) {
    std::string receiver = host::NativeArg<std::string>(args, 1);
    // Queued like a sign-in, so the account is forgotten after any sign-in asked for earlier has
    // finished.
    Post([this, receiver] {
        accounts_.Forget();
        send_(receiver, SignOutAnswer, R"({"success":true})");
    });
}

void DevCredentialBridge::Choose(const ChooserAnswer& answer) {
#if defined(__EMSCRIPTEN__)
    // Nothing waits for the answer here: the sign-in that opened the chooser goes on with it.
    if (auto waiting = std::exchange(choosing_, std::nullopt))
        Post([this, waiting = *waiting, answer] {
            FinishChoice(waiting.receiver, waiting.clientId, waiting.nonce, answer);
        });
    return;
#endif
    {
        std::lock_guard lock(mutex_);
        answer_ = answer;
    }
    wake_.notify_all();
}

void DevCredentialBridge::DoSignIn(std::string receiver, std::string clientId, std::string nonce,
                                   bool silent) {
    // Checked before anything else, so a missing key fails at once and no chooser opens for a
    // choice that could not be signed.
    if (options_.identityKey.empty()) {
        send_(receiver, SignInAnswer, Failure(nullptr, MissingKeyMessage));
        return;
    }
    std::optional<LocalAccount> account;
    if (silent) {
        account = accounts_.Remembered();
        if (!account) {
            send_(receiver, SignInAnswer, Failure("noCredentialAvailable", NoAccountMessage));
            return;
        }
    } else {
        {
            // Drops an answer left from an earlier chooser. This has to come before the Open
            // message, or it could wipe out the new answer.
            std::lock_guard lock(mutex_);
            answer_.reset();
        }
        LocalAccountsFile known;
        known.accounts = accounts_.Load().accounts;
        send_(AccountChooser::ObjectName, "Open", Bus::WriteJson(known));
#if defined(__EMSCRIPTEN__)
        // The single browser thread cannot wait here, so the request is kept until Choose takes it
        // up again.
        choosing_ = Choosing{receiver, clientId, nonce};
        return;
#endif
        ChooserAnswer answer;
        {
            std::unique_lock lock(mutex_);
            // The worker blocks here for as long as the player takes, and later jobs wait behind
            // it. The destructor also wakes it, and then the sign-in ends without a message.
            wake_.wait(lock, [this] { return stop_ || answer_.has_value(); });
            if (stop_) return;
            answer = *answer_;
            answer_.reset();
        }
        FinishChoice(receiver, clientId, nonce, answer);
        return;
    }
    Answer(receiver, *account, clientId, nonce);
}

void DevCredentialBridge::FinishChoice(const std::string& receiver, const std::string& clientId,
                                       const std::string& nonce, const ChooserAnswer& answer) {
    std::optional<LocalAccount> account;
    if (!answer.cancelled) account = accounts_.Choose(answer.name);
    // No account comes from a cancel or from a name the store gives no account for; the receiver
    // hears of both as a cancel.
    if (!account) {
        send_(receiver, SignInAnswer, Failure("userCancelled", CancelledMessage));
        return;
    }
    Answer(receiver, *account, clientId, nonce);
}

void DevCredentialBridge::Answer(const std::string& receiver, const LocalAccount& account,
                                 const std::string& clientId, const std::string& nonce) {
    Bus::Json answer = {{"success", true},
                        {"idToken", Mint(account, clientId, nonce)},
                        {"displayName", account.name}};
    send_(receiver, SignInAnswer, answer.dump());
}

std::string DevCredentialBridge::Mint(const LocalAccount& account, const std::string& clientId,
                                      const std::string& nonce) const {
    Bus::DevIdentityClaims claims;
    claims.iss = Bus::DevIdentityToken::Issuer;
    claims.aud = clientId;
    claims.sub = account.id;
    claims.name = account.name;
    // The caller's nonce goes into the signed claims unchanged, which ties the token to this one
    // request.
    claims.nonce = nonce;
    claims.iat = Now();
    // Times are in whole seconds: a token made at 1000 expires at 1600.
    claims.exp = claims.iat + TokenLifetimeSeconds;
    return Bus::DevIdentityToken::Mint(claims, options_.identityKey);
}

} // namespace tangle::startup
