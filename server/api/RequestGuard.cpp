/*
 * Admits or refuses a request by its headers. CheckSignature needs only the headers, the settings
 * and the clock, while CheckBearer asks the store who owns the token. The lookup uses
 * HashBearerToken, so changing that function would make tokens stored under the old hash unknown.
 */
#include "server/api/RequestGuard.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <wire/Crypto.h>
#include <wire/RequestSigner.h>

namespace tangle::server {

void CheckSignature(const HttpRequest& request, const Settings& settings, int64_t now) {
    std::string_view appId = request.Header("X-App-Id");
    std::string_view timestamp = request.Header("X-Timestamp");
    std::string_view sign = request.Header("X-Sign");
    if (appId.empty()) throw ApiError::Unauthorized(ErrorCode::UnknownApp, "missing X-App-Id");
    if (!Bus::Crypto::ConstantTimeEquals(appId, settings.appId)) {
        throw ApiError::Unauthorized(ErrorCode::UnknownApp, "unknown app id");
    }
    int64_t sent = 0;
    // from_chars skips no blanks, takes no plus sign and reports overflow. Comparing end with the
    // end of the text also refuses trailing characters: "1700000000x" yields a number but stops
    // before the x.
    auto [end, ec] = std::from_chars(timestamp.data(), timestamp.data() + timestamp.size(), sent);
    if (timestamp.empty() || ec != std::errc() || end != timestamp.data() + timestamp.size()) {
        throw ApiError::Unauthorized(ErrorCode::BadTimestamp,
                                     "X-Timestamp must be Unix seconds in decimal");
    }
    // Both limits are included: with a window of 300 and now at 1000, the values 700 to 1300 pass,
    // and 699 and 1301 do not.
    if (sent < now - settings.timestampWindowSeconds ||
        sent > now + settings.timestampWindowSeconds) {
        throw ApiError::Unauthorized(ErrorCode::BadTimestamp,
                                     "X-Timestamp is outside the accepted window of " +
                                         std::to_string(settings.timestampWindowSeconds) +
                                         " seconds");
    }
    // Built from the timestamp as received, not from the parsed number, so a client must sign
    // exactly the text it sends.
    std::string expected = Bus::RequestSigner::BuildSign(appId, timestamp, settings.appSecret);
    if (!Bus::Crypto::ConstantTimeEquals(sign, expected)) {
        throw ApiError::Unauthorized(ErrorCode::BadSignature, "X-Sign does not match");
    }
}

std::string CheckBearer(const HttpRequest& request, Store& store, int64_t now) {
    std::string_view header = request.Header("Authorization");
    constexpr std::string_view scheme = "bearer ";
    // The size must exceed the scheme's, so "Bearer " with nothing after it counts as missing.
    // This also keeps std::equal from reading past the end of a short header.
    bool hasScheme = header.size() > scheme.size() &&
                     std::equal(scheme.begin(), scheme.end(), header.begin(), [](char a, char b) {
                         // Only the header's side is lowered, so the scheme constant must stay in
                         // lower case.
                         return a == std::tolower(static_cast<unsigned char>(b));
                     });
    if (!hasScheme) {
        throw ApiError::Unauthorized(ErrorCode::MissingToken, "missing bearer token");
    }
    std::string_view token = header.substr(scheme.size());
    auto player = store.TokenPlayer(HashBearerToken(token), now);
    if (!player) throw ApiError::Unauthorized(ErrorCode::InvalidToken, "invalid or expired token");
    return *player;
}

std::string NewBearerToken() {
    return "tgl_" + Bus::Crypto::RandomUrlSafe(32);
}

std::string HashBearerToken(std::string_view token) {
    return Bus::Crypto::Sha256Hex(token);
}

} // namespace tangle::server
