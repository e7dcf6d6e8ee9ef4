#include "server/console/ConsoleSessions.h"

#include <wire/Crypto.h>

namespace tangle::server {

std::string ConsoleSessions::Open(const std::string& operatorName) {
    std::string token = Bus::Crypto::RandomUrlSafe(32);
    std::lock_guard lock(mutex_);
    int64_t now = clock_();
    // Sessions that idled out go when a new one comes, so the map stays small.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        it = now - it->second.lastSeen > kIdleSeconds ? sessions_.erase(it) : std::next(it);
    }
    sessions_[token] = ConsoleSession{operatorName, Bus::Crypto::RandomUrlSafe(32), now};
    return token;
}

std::optional<ConsoleSession> ConsoleSessions::Find(const std::string& token) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(token);
    if (it == sessions_.end()) return std::nullopt;
    int64_t now = clock_();
    if (now - it->second.lastSeen > kIdleSeconds) {
        sessions_.erase(it);
        return std::nullopt;
    }
    it->second.lastSeen = now;
    return it->second;
}

void ConsoleSessions::Close(const std::string& token) {
    std::lock_guard lock(mutex_);
    sessions_.erase(token);
}

int64_t ConsoleSessions::LockedUntil(const std::string& operatorName) {
    std::lock_guard lock(mutex_);
    auto it = failures_.find(operatorName);
    if (it == failures_.end() || it->second.lockedUntil <= clock_()) return 0;
    return it->second.lockedUntil;
}

bool ConsoleSessions::Failed(const std::string& operatorName) {
    std::lock_guard lock(mutex_);
    int64_t now = clock_();
    // Names guessed by the thousand would fill the memory: past a bound, the counts of names
    // that are not locked start again.
    if (failures_.size() >= kMostTrackedNames) {
        for (auto it = failures_.begin(); it != failures_.end();)
            it = it->second.lockedUntil > now ? std::next(it) : failures_.erase(it);
    }
    Failures& f = failures_[operatorName];
    if (f.lockedUntil != 0 && f.lockedUntil <= now) f = Failures{}; // the lock ran out
    if (++f.count < kFailuresBeforeLock) return false;
    f.lockedUntil = now + kLockSeconds;
    return true;
}

void ConsoleSessions::Succeeded(const std::string& operatorName) {
    std::lock_guard lock(mutex_);
    failures_.erase(operatorName);
}

} // namespace tangle::server
