// UTC times as the server writes and reads them: ISO 8601 with a "Z", whole seconds.
#pragma once

#include <cstdint>
#include <string>

namespace tangle::server {

// Unix seconds as "2026-12-22T19:05:03Z".
std::string IsoTime(int64_t unixSeconds);
// Parses "2026-12-31", "2026-12-31T23:59:59Z" or "2026-12-31T23:59:59"; false otherwise.
bool ParseIsoTime(const std::string& text, int64_t& unixSeconds);

} // namespace tangle::server
