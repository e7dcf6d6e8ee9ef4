/*
 * Builds the JSON object that tells a game client how to reach this server, with the fields in the
 * order they are set here.
 */
#include "server/web/ClientSettings.h"

namespace tangle::server {

nlohmann::ordered_json ClientSettings(const Settings& settings, const std::string& baseUrl,
                                      bool loopbackOnly) {
    nlohmann::ordered_json client = nlohmann::ordered_json::object();
    if (!baseUrl.empty()) client["gameServerBaseUrl"] = baseUrl;
    client["appId"] = settings.appId;
    client["appSecret"] = settings.appSecret;
    client["googleWebClientId"] = settings.webClientId;
    // Otherwise both fields are absent, not present with empty values.
    if (loopbackOnly) {
        client[ClientIdentityKeyField] = settings.identityKey;
        client[ClientStoreKeyField] = settings.storeKey;
    }
    return client;
}

} // namespace tangle::server
