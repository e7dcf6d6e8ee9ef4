// The secrets of a tangle-server program under test, named after one word ("kill" gives the app
// "kill-app" with the secret "kill-secret", the identity key "kill-identity-key", …): the
// settings file that carries them, the arguments that start the program on a database with
// it, clients signed with them, and players signed in through the development identity
// verifier.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ApiClient.h"

namespace servertest {

struct ProgramSecrets {
    explicit ProgramSecrets(const std::string& name);

    std::string appId, appSecret, identityKey, storeKey, webClientId;

    // The settings file with these secrets, a token lifetime of an hour and `extra` keys
    // (threads, database_connections, …).
    void WriteSettings(const std::filesystem::path& file,
                       const nlohmann::json& extra = nlohmann::json::object()) const;
    // A free loopback port, the database `db` (any form --db takes) and the settings file.
    static std::vector<std::string> Arguments(const std::string& db,
                                              const std::filesystem::path& settingsFile);
    // A client of the server on `port` that signs its requests with these secrets.
    std::unique_ptr<ApiClient> Client(uint16_t port) const;
    // Signs `subject` in on `client` (terms accepted) and sets its bearer token; the answer.
    ApiAnswer SignIn(ApiClient& client, const std::string& subject) const;
};

} // namespace servertest
