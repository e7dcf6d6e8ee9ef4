// The health probe, sign-in and the legal documents shown before it.
#include <wire/AuthRecords.h>

#include "server/api/Endpoints.h"
#include "server/api/RequestGuard.h"
#include "server/domain/DisplayName.h"
#include "server/http/RequestBody.h"
#include "server/http/ServerLog.h"

namespace tangle::server::endpoints {

Json Health(const ApiContext& ctx, const ApiCall&) {
    // Asks the store on each call, so a lost database shows up as a 503 instead of an ok from a
    // server that cannot work.
    if (!ctx.store.Answers()) {
        ctx.refusals.Refused("health: the database does not answer",
                             "health: the database does not answer");
        throw ApiError(503, ErrorCode::Unavailable, "the database does not answer");
    }
    return Json{{"status", "ok"}, {"store", "answering"}};
}

// Signs a player in: verify the ID token, match its nonce, settle the display name, then write the
// player and a new bearer token to the store. The refusals up to the name check throw before the
// store is touched.
Json AuthGoogle(const ApiContext& ctx, const ApiCall& call) {
    auto request = ReadBody<Bus::GoogleAuthRequest>(call.request.body);
    std::string idToken = Required(request.id_token, "id_token");
    std::string nonce = Bus::StrOrEmpty(request.nonce);

    std::string why;
    auto identity = ctx.identity.Verify(idToken, call.now, &why);
    if (!identity) {
        ctx.refusals.Refused("sign-in refused: " + why, "sign-in refused: " + why);
        throw ApiError::Unauthorized(ErrorCode::IdTokenRejected, "id token rejected: " + why);
    }
    // A token bound to a nonce is only good together with that nonce (no replay of a token
    // minted for another sign-in attempt).
    if (!identity->nonce.empty() && identity->nonce != nonce) {
        // A request without a nonce also ends here when the identity carries one, because a
        // missing nonce reads as empty.
        ctx.refusals.Refused("sign-in refused: nonce does not match",
                             "sign-in refused: nonce does not match the id token");
        throw ApiError::Unauthorized(ErrorCode::IdTokenRejected,
                                     "id token rejected: nonce does not match");
    }
    std::string displayName = Bus::StrOrEmpty(request.display_name);
    if (auto problem = DisplayNameProblem(displayName)) throw ApiError::BadRequest(*problem);
    // The provider's name stands in only when it passes the same rule.
    if (displayName.empty() && !DisplayNameProblem(identity->name)) displayName = identity->name;

    bool isNew = false;
    PlayerRecord player =
        ctx.store.SignIn(identity->subject, displayName, request.accepted_terms, call.now, &isNew);
    // The plain token leaves only in the answer; the store gets its hash and the log a masked
    // form.
    std::string token = NewBearerToken();
    Bus::AuthResponseData answer;
    answer.token = token;
    answer.user_id = player.id;
    answer.display_name = player.displayName;
    // The same lifetime in two forms: with now 1000 and a lifetime of 3600, expires_at is 4600 and
    // expires_in is 3600.
    answer.expires_at = call.now + ctx.settings.tokenLifetimeSeconds;
    answer.expires_in = static_cast<int32_t>(ctx.settings.tokenLifetimeSeconds);
    answer.is_new_user = isNew;
    // Comes before the return, so if storing the token throws, the client gets an error and not a
    // token the store does not know.
    ctx.store.AddToken(HashBearerToken(token), player.id, answer.expires_at, call.now);
    LogLine("signed in player=" + player.id + " new=" + (isNew ? "true" : "false") +
            " token=" + MaskToken(token));
    return Bus::ToJsonValue(answer);
}

Json LoginLegalBundle(const ApiContext& ctx, const ApiCall& call) {
    return Bus::ToJsonValue(ctx.legal.Bundle(call.request.Query("locale")));
}

} // namespace tangle::server::endpoints
