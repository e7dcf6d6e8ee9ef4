// The server token of the signed-in player and its user, name and expiry, kept in the
// preference store under four keys. The token is a bearer credential: it rests sealed by the
// secure storage and is never logged; the other three are stored as they are.
#pragma once

#include <cstdint>
#include <string>

#include "wire/AuthRecords.h"

namespace Bus {

struct JwtSession {
    static constexpr const char* TokenKey = "auth_token";
    static constexpr const char* UserIdKey = "auth_user_id";
    static constexpr const char* DisplayNameKey = "auth_display_name";
    static constexpr const char* ExpireAtKey = "auth_expires_at";

    std::string Token; // "" when signed out
    std::string UserId;
    std::string DisplayName;
    int64_t ExpiresAt = 0; // Unix seconds, UTC; 0 when not set

    // From the current engine's preference store; a token that cannot be unsealed (altered,
    // or sealed under another key) reads as "".
    static JwtSession Load();
    void Save() const;
    // Empties the record in memory; callers save right after.
    void Clear();

    bool HasValidToken() const;
    bool HasValidTokenAt(int64_t now) const;
    bool ShouldRefreshToken(int64_t minRemainingSeconds) const;
    bool ShouldRefreshTokenAt(int64_t minRemainingSeconds, int64_t now) const;
    // Takes over the server's authentication answer (null strings become ""); does not save.
    void UpdateFromAuth(const AuthResponseData* authData);
    void UpdateFromAuthAt(const AuthResponseData* authData, int64_t now);
};

} // namespace Bus
