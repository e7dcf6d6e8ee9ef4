// The bearer tokens a store has seen, kept in memory so that checking the token of a request
// (every player request does) costs no database read once the token is known. A token row
// never changes once written, and the store deletes one only after it has expired, so a
// remembered token is right until its expiry, which every lookup checks against the caller's
// clock as the database query would. A store that learns to revoke tokens must Forget them.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace tangle::server {

class TokenCache {
  public:
    // The player of a remembered token that has not expired at `now`.
    std::optional<std::string> Find(const std::string& tokenHash, int64_t now) const {
        std::shared_lock lock(mutex_);
        auto it = tokens_.find(tokenHash);
        if (it == tokens_.end() || it->second.expiresAt <= now) return std::nullopt;
        return it->second.playerId;
    }
    void Remember(const std::string& tokenHash, const std::string& playerId, int64_t expiresAt) {
        std::unique_lock lock(mutex_);
        // Bounded: past the limit everything is forgotten and read again from the database.
        if (tokens_.size() >= kLimit) tokens_.clear();
        tokens_.insert_or_assign(tokenHash, Entry{playerId, expiresAt});
    }
    void Forget(const std::string& tokenHash) {
        std::unique_lock lock(mutex_);
        tokens_.erase(tokenHash);
    }

  private:
    static constexpr size_t kLimit = 100000;
    struct Entry {
        std::string playerId;
        int64_t expiresAt = 0;
    };
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, Entry> tokens_;
};

} // namespace tangle::server
