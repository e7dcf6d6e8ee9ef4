/*
 * Derives each secret from one name, so that the program under test and its clients agree on them
 * without passing values around. WriteSettings has to run before the program is started with
 * Arguments, and Client needs the port that the started program reports. SignIn then mints an
 * identity token from the same key and client id that the settings file carries.
 */
#include "ProgramSecrets.h"

#include <ctime>
#include <fstream>

#include "wire/DevIdentityToken.h"

namespace servertest {

ProgramSecrets::ProgramSecrets(const std::string& name)
    : appId(name + "-app"), appSecret(name + "-secret"), identityKey(name + "-identity-key"),
      storeKey(name + "-store-key"), webClientId(name + "-client") {}

void ProgramSecrets::WriteSettings(const std::filesystem::path& file,
                                   const nlohmann::json& extra) const {
    nlohmann::json settings{
        {"app_id", appId},       {"app_secret", appSecret},      {"identity_key", identityKey},
        {"store_key", storeKey}, {"web_client_id", webClientId}, {"token_lifetime_seconds", 3600}};
    // Merged last, so a key in `extra` replaces the default: {"token_lifetime_seconds": 5} gives
    // 5, not 3600.
    settings.update(extra);
    std::ofstream(file) << settings.dump();
}

std::vector<std::string> ProgramSecrets::Arguments(const std::string& db,
                                                   const std::filesystem::path& settingsFile) {
    // Port 0 lets the system pick a free port, so programs running side by side do not collide.
    return {"--listen", "127.0.0.1:0", "--db", db, "--settings", settingsFile.string()};
}

std::unique_ptr<ApiClient> ProgramSecrets::Client(uint16_t port) const {
    auto client = std::make_unique<ApiClient>(port);
    client->signing = {appId, appSecret, nullptr};
    return client;
}

ApiAnswer ProgramSecrets::SignIn(ApiClient& client, const std::string& subject) const {
    Bus::DevIdentityClaims claims;
    claims.aud = webClientId;
    claims.sub = subject;
    claims.iat = std::time(nullptr);
    claims.exp = claims.iat + 600;
    auto answer =
        client.Post("/api/v1/auth/google",
                    nlohmann::json{{"id_token", Bus::DevIdentityToken::Mint(claims, identityKey)},
                                   {"nonce", nullptr},
                                   {"display_name", nullptr},
                                   {"accepted_terms", true}});
    // An answer without a token empties the bearer, so an earlier player's token does not linger
    // on the client.
    client.bearer = answer.Data().is_object() ? answer.Data().value("token", "") : "";
    return answer;
}

} // namespace servertest
