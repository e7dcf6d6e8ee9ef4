// The API's router: finds the endpoint of method and path in the route table, runs the
// request checks its access asks for (the signature; and the bearer token where the endpoint
// needs a player) and wraps the endpoint's record or error in the envelope.
#pragma once

#include <exception>
#include <map>
#include <string>

#include "server/api/ApiContext.h"
#include "server/api/Routes.h"

namespace tangle::server {

class GameApi {
  public:
    explicit GameApi(ApiContext context);
    // The answer may be pending (HttpResponse::pending) while a write it claims commits.
    HttpResponse Handle(const HttpRequest& request) const;

  private:
    HttpResponse Answer(const HttpRequest& request) const;
    // The answer for what a request's handling threw (here or, later, its write's commit).
    HttpResponse FailureAnswer(std::exception_ptr failure, const std::string& path) const;

    ApiContext ctx_;
    std::map<std::string, const Route*> routes_; // by path
};

} // namespace tangle::server
