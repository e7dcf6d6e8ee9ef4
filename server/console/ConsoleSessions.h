// Who is signed in to the console, and who may try: sessions by a random token (the cookie),
// each with its own form token against cross-site requests, ended after a quiet spell; and
// the lock-out that stops guessing (after 10 wrong passwords for one name, no sign-in under
// that name for 15 minutes, right password or not). Times come from the server's clock, so
// tests move them. Kept in memory: a restarted server signs every operator out.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tangle::server {

struct ConsoleSession {
    std::string operatorName;
    std::string csrfToken;
    int64_t lastSeen = 0;
};

class ConsoleSessions {
  public:
    static constexpr int kFailuresBeforeLock = 10;
    static constexpr int64_t kLockSeconds = 15 * 60;
    static constexpr int64_t kIdleSeconds = 8 * 3600;
    static constexpr size_t kMostTrackedNames = 10000;

    explicit ConsoleSessions(std::function<int64_t()> clock) : clock_(std::move(clock)) {}

    // A new session's token.
    std::string Open(const std::string& operatorName);
    // The session of a token that has not idled out; seeing it counts as activity.
    std::optional<ConsoleSession> Find(const std::string& token);
    void Close(const std::string& token);

    // Until when the name is locked (0: it is not).
    int64_t LockedUntil(const std::string& operatorName);
    // Counts a wrong password; true when it locked the name.
    bool Failed(const std::string& operatorName);
    void Succeeded(const std::string& operatorName);

  private:
    struct Failures {
        int count = 0;
        int64_t lockedUntil = 0;
    };
    std::function<int64_t()> clock_;
    std::mutex mutex_;
    std::map<std::string, ConsoleSession> sessions_;
    std::map<std::string, Failures> failures_;
};

} // namespace tangle::server
