// Every endpoint of the API in one table: method, path, what a request must carry, what the
// endpoint does. The router serves from it, `tangle-server --help` prints it and the tests walk
// it (every endpoint that acts for a player needs the bearer token).
#pragma once

#include <string>
#include <vector>

#include "server/api/ApiContext.h"

namespace tangle::server {

// What a request must carry before its endpoint runs.
enum class Access {
    Open,   // nothing: answers no player data and reveals no secret (the health probe)
    Signed, // the app's signature (X-App-Id, X-Timestamp, X-Sign)
    Player, // the signature and a bearer token from sign-in
};

struct Route {
    const char* method;
    const char* path;
    Access access;
    Json (*endpoint)(const ApiContext&, const ApiCall&);
    const char* summary;
};

const std::vector<Route>& ApiRoutes();

// The table as help text: one line per endpoint.
std::string RouteUsage();

} // namespace tangle::server
