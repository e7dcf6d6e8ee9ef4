// The endpoints (Routes.h lists them). Each reads its request, does its work through the
// context and returns the envelope's data record, or throws ApiError.
#pragma once

#include "server/api/ApiContext.h"

namespace tangle::server::endpoints {

Json Health(const ApiContext& ctx, const ApiCall& call);
Json AuthGoogle(const ApiContext& ctx, const ApiCall& call);
Json LoginLegalBundle(const ApiContext& ctx, const ApiCall& call);
Json RechargeCreate(const ApiContext& ctx, const ApiCall& call);
Json RechargeSubmit(const ApiContext& ctx, const ApiCall& call);
Json RechargeRecover(const ApiContext& ctx, const ApiCall& call);
Json RechargeQuery(const ApiContext& ctx, const ApiCall& call);
Json GameDataSave(const ApiContext& ctx, const ApiCall& call);
Json GameDataLoad(const ApiContext& ctx, const ApiCall& call);
Json Redeem(const ApiContext& ctx, const ApiCall& call);
Json LevelEventsPost(const ApiContext& ctx, const ApiCall& call);

} // namespace tangle::server::endpoints
