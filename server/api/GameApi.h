// The API's router: maps method and path to an endpoint, runs the request checks (the
// signature always, the bearer token where the endpoint needs a player) and wraps the
// endpoint's record or error in the envelope.
#pragma once

#include <map>
#include <string>

#include "server/api/ApiContext.h"

namespace tangle::server {

class GameApi {
  public:
    explicit GameApi(ApiContext context);
    HttpResponse Handle(const HttpRequest& request) const;

  private:
    using Endpoint = Json (*)(const ApiContext&, const ApiCall&);
    struct Route {
        std::string method;
        bool needsPlayer;
        Endpoint endpoint;
    };
    ApiContext ctx_;
    std::map<std::string, Route> routes_; // by path
};

} // namespace tangle::server
