#include "server/api/GameApi.h"

#include "server/api/Endpoints.h"
#include "server/api/RequestGuard.h"
#include "server/http/ServerLog.h"

namespace tangle::server {

GameApi::GameApi(ApiContext context) : ctx_(context) {
    using namespace endpoints;
    routes_ = {
        {"/api/v1/auth/google", {"POST", false, &AuthGoogle}},
        {"/api/v1/legal/login-bundle", {"GET", false, &LoginLegalBundle}},
        {"/api/v1/recharge/create", {"POST", true, &RechargeCreate}},
        {"/api/v1/recharge/submit", {"POST", true, &RechargeSubmit}},
        {"/api/v1/recharge/recover", {"POST", true, &RechargeRecover}},
        {"/api/v1/recharge/query", {"GET", true, &RechargeQuery}},
        {"/api/v1/gamedata/save", {"POST", true, &GameDataSave}},
        {"/api/v1/gamedata/load", {"GET", true, &GameDataLoad}},
        {"/api/v1/redeem", {"POST", true, &Redeem}},
    };
}

HttpResponse GameApi::Handle(const HttpRequest& request) const {
    try {
        auto route = routes_.find(request.path);
        if (route == routes_.end()) {
            throw ApiError(404, ErrorCode::NotFound, "no endpoint " + request.path);
        }
        if (request.method != route->second.method) {
            throw ApiError(405, ErrorCode::MethodNotAllowed,
                           request.path + " takes " + route->second.method);
        }
        ApiCall call{request, "", ctx_.settings.Now()};
        CheckSignature(request, ctx_.settings, call.now);
        if (route->second.needsPlayer) call.playerId = CheckBearer(request, ctx_.store, call.now);
        return OkEnvelope(route->second.endpoint(ctx_, call));
    } catch (const ApiError& error) {
        if (error.httpStatus == 401) LogLine("refused " + request.path + ": " + error.what());
        return ErrorEnvelope(error);
    } catch (const StoreUnavailable& error) {
        LogLine("unavailable " + request.path + ": " + error.what());
        return ErrorEnvelope(ApiError(503, ErrorCode::Unavailable,
                                      "the service is unavailable for a moment; try again"));
    } catch (const std::exception& error) {
        LogLine("failed " + request.path + ": " + error.what());
        return ErrorEnvelope(ApiError(500, ErrorCode::Internal, "internal server error"));
    }
}

} // namespace tangle::server
