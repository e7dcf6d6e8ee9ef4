/*
 * Moves the session between memory and the preference store and judges its token by expiry time.
 * Load and Save work on the same four keys, whereas Clear and the UpdateFromAuth methods change
 * memory alone until Save is called. The methods ending in At take the time as an argument, and
 * their plain counterparts pass in the current timestamp.
 */
#include "JwtSession.h"

#include <charconv>

#include "bus/views/Utility.h"
#include "host/store/Prefs.h"
#include "host/store/SecureStorage.h"

namespace Bus {

namespace {

// Text that is not wholly a 64-bit decimal integer gives 0, the same value as an expiry that was
// never set.
int64_t ParseInt64(const std::string& text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

} // namespace

JwtSession JwtSession::Load() {
    JwtSession session;
    session.ExpiresAt = ParseInt64(host::PlayerPrefs::GetString(ExpireAtKey, "0"));
    std::string sealed = host::PlayerPrefs::GetString(TokenKey, "");
    if (!sealed.empty()) session.Token = host::SecureStorage::Current().Open(sealed).value_or("");
    session.UserId = host::PlayerPrefs::GetString(UserIdKey, "");
    session.DisplayName = host::PlayerPrefs::GetString(DisplayNameKey, "");
    return session;
}

void JwtSession::Save() const {
    // An empty token stays empty rather than sealed, so "signed out" reads the same anywhere.
    host::PlayerPrefs::SetString(TokenKey,
                                 Token.empty() ? "" : host::SecureStorage::Current().Seal(Token));
    host::PlayerPrefs::SetString(UserIdKey, UserId);
    host::PlayerPrefs::SetString(DisplayNameKey, DisplayName);
    host::PlayerPrefs::SetString(ExpireAtKey, std::to_string(ExpiresAt));
}

void JwtSession::Clear() {
    Token.clear();
    UserId.clear();
    DisplayName.clear();
    ExpiresAt = 0;
}

bool JwtSession::HasValidToken() const {
    return HasValidTokenAt(Utility::GetCurTimeStamp());
}

// The expiry second itself no longer counts: with ExpiresAt 1000 the token is valid at 999 but not
// at 1000.
bool JwtSession::HasValidTokenAt(int64_t now) const {
    return !Token.empty() && ExpiresAt > now;
}

bool JwtSession::ShouldRefreshToken(int64_t minRemainingSeconds) const {
    return ShouldRefreshTokenAt(minRemainingSeconds, Utility::GetCurTimeStamp());
}

// The margin is inclusive: with ExpiresAt 1000 and a margin of 60, refreshing starts at 940. A
// missing token asks for a refresh whatever the expiry.
bool JwtSession::ShouldRefreshTokenAt(int64_t minRemainingSeconds, int64_t now) const {
    if (Token.empty()) return true;
    return ExpiresAt - now <= minRemainingSeconds;
}

void JwtSession::UpdateFromAuth(const AuthResponseData* authData) {
    UpdateFromAuthAt(authData, Utility::GetCurTimeStamp());
}

void JwtSession::UpdateFromAuthAt(const AuthResponseData* authData, int64_t now) {
    if (!authData) return;
    Token = StrOrEmpty(authData->token);
    UserId = StrOrEmpty(authData->user_id);
    DisplayName = StrOrEmpty(authData->display_name);
    // An absolute expiry wins; otherwise the lifetime is added to now, so 3600 received at 1000
    // gives 4600. A null answer has already returned above and leaves the session unchanged.
    ExpiresAt = authData->expires_at > 0 ? authData->expires_at : now + authData->expires_in;
}

} // namespace Bus
