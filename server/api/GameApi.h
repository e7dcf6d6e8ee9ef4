// The API's router: finds the endpoint of method and path in the route table, runs the
// request checks its access asks for (the signature; and the bearer token where the endpoint
// needs a player) and wraps the endpoint's record or error in the envelope.
#pragma once

#include <map>
#include <string>

#include "server/api/ApiContext.h"
#include "server/api/Routes.h"

namespace tangle::server {

class GameApi {
  public:
    explicit GameApi(ApiContext context);
    HttpResponse Handle(const HttpRequest& request) const;

  private:
    ApiContext ctx_;
    std::map<std::string, const Route*> routes_; // by path
};

} // namespace tangle::server
