#include "server/api/GameApi.h"

#include "server/api/RequestGuard.h"
#include "server/http/ServerLog.h"

namespace tangle::server {

GameApi::GameApi(ApiContext context) : ctx_(context) {
    for (const Route& route : ApiRoutes())
        routes_.emplace(route.path, &route);
}

HttpResponse GameApi::Handle(const HttpRequest& request) const {
    ctx_.refusals.Flush();
    try {
        auto found = routes_.find(request.path);
        if (found == routes_.end()) {
            throw ApiError(404, ErrorCode::NotFound, "no endpoint " + request.path);
        }
        const Route& route = *found->second;
        if (request.method != route.method) {
            throw ApiError(405, ErrorCode::MethodNotAllowed,
                           request.path + " takes " + route.method);
        }
        ApiCall call{request, "", ctx_.settings.Now()};
        if (route.access != Access::Open) CheckSignature(request, ctx_.settings, call.now);
        if (route.access == Access::Player) {
            call.playerId = CheckBearer(request, ctx_.store, call.now);
        }
        return OkEnvelope(route.endpoint(ctx_, call));
    } catch (const ApiError& error) {
        if (error.httpStatus == 401) {
            // The path is a known route here and the message one of the guard's own.
            std::string line = "refused " + request.path + ": " + error.what();
            ctx_.refusals.Refused(line, line);
        }
        return ErrorEnvelope(error);
    } catch (const NulInText& error) {
        return ErrorEnvelope(ApiError::BadRequest(error.what()));
    } catch (const StoreUnavailable& error) {
        // Every request fails while the database is down: a few lines, then a summary.
        ctx_.refusals.Refused("unavailable: the database cannot be reached",
                              "unavailable " + request.path + ": " + error.what());
        return ErrorEnvelope(ApiError(503, ErrorCode::Unavailable,
                                      "the service is unavailable for a moment; try again"));
    } catch (const std::exception& error) {
        LogLine("failed " + request.path + ": " + error.what());
        return ErrorEnvelope(ApiError(500, ErrorCode::Internal, "internal server error"));
    }
}

} // namespace tangle::server
