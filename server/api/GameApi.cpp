/*
 * Finds a route by its exact path, checks the request, runs the endpoint and wraps the outcome in
 * an envelope. Handle catches whatever Answer throws and leaves it to FailureAnswer, which picks
 * status, message and log line by exception type. An endpoint that set call.later is answered
 * through that object, and a later failure takes the same FailureAnswer, so it reads like an
 * immediate one.
 */
#include "server/api/GameApi.h"

#include "server/api/RequestGuard.h"
#include "server/http/ServerLog.h"

namespace tangle::server {

GameApi::GameApi(ApiContext context) : ctx_(context) {
    // The map keeps pointers, so the route list must outlive this object; of two routes with one
    // path, emplace keeps the first.
    for (const Route& route : ApiRoutes())
        routes_.emplace(route.path, &route);
}

HttpResponse GameApi::Handle(const HttpRequest& request) const {
    ctx_.refusals.Flush();
    try {
        return Answer(request);
    } catch (...) {
        return FailureAnswer(std::current_exception(), request.path);
    }
}

HttpResponse GameApi::Answer(const HttpRequest& request) const {
    auto found = routes_.find(request.path);
    if (found == routes_.end()) {
        throw ApiError(404, ErrorCode::NotFound, "no endpoint " + request.path);
    }
    const Route& route = *found->second;
    if (request.method != route.method) {
        throw ApiError(405, ErrorCode::MethodNotAllowed, request.path + " takes " + route.method);
    }
    // The time is read once, so the signature check, the token check and the endpoint all judge by
    // the same now.
    ApiCall call{request, "", ctx_.settings.Now()};
    if (route.access != Access::Open) CheckSignature(request, ctx_.settings, call.now);
    if (route.access == Access::Player) {
        call.playerId = CheckBearer(request, ctx_.store, call.now);
    }
    Json data = route.endpoint(ctx_, call);
    if (!call.later) return OkEnvelope(data);
    // The path is copied because the callback may run after the request is gone; this object must
    // still exist then.
    return call.later->Answer(std::move(data), [this, path = request.path](std::exception_ptr e) {
        return FailureAnswer(e, path);
    });
}

HttpResponse GameApi::FailureAnswer(std::exception_ptr failure, const std::string& path) const {
    try {
        // Rethrown to sort it by type; ApiError derives from std::exception, so its handler has to
        // stand before the general one.
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        if (error.httpStatus == 401) {
            // The path is a known route here and the message one of the guard's own.
            std::string line = "refused " + path + ": " + error.what();
            ctx_.refusals.Refused(line, line);
        }
        return ErrorEnvelope(error);
    } catch (const NulInText& error) {
        return ErrorEnvelope(ApiError::BadRequest(error.what()));
    } catch (const StoreUnavailable& error) {
        // Every request fails while the database is down: a few lines, then a summary.
        ctx_.refusals.Refused("unavailable: the database cannot be reached",
                              "unavailable " + path + ": " + error.what());
        return ErrorEnvelope(ApiError(503, ErrorCode::Unavailable,
                                      "the service is unavailable for a moment; try again"));
    } catch (const std::exception& error) {
        LogLine("failed " + path + ": " + error.what());
        return ErrorEnvelope(ApiError(500, ErrorCode::Internal, "internal server error"));
    } catch (...) {
        // A pending answer must be given whatever its write threw.
        LogLine("failed " + path + ": an unknown exception");
        return ErrorEnvelope(ApiError(500, ErrorCode::Internal, "internal server error"));
    }
}

} // namespace tangle::server
