// What a game client is told of this server: its address (the page's own origin when it is
// left out), the app's credentials and the audience of ID tokens; and, only when the server
// serves loopback alone, the development keys with which the client's stand-ins mint ID and
// purchase tokens (a server anyone else reaches keeps them to itself).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/Settings.h"

namespace tangle::server {

inline constexpr const char* ClientSettingsPath = "/client-settings.json";
// The development keys' fields (the online layer ignores them; the stand-ins read them).
inline constexpr const char* ClientIdentityKeyField = "devIdentityKey";
inline constexpr const char* ClientStoreKeyField = "devStoreKey";

// baseUrl "": left out, for a page that takes its own origin.
nlohmann::ordered_json ClientSettings(const Settings& settings, const std::string& baseUrl,
                                      bool loopbackOnly);

} // namespace tangle::server
