// Per-player data: the cloud save (one value per key) and gift code redemption.
#include <wire/CloudSaveRecords.h>
#include <wire/RedeemRecords.h>

#include "server/api/Endpoints.h"
#include "server/api/SnapshotGuard.h"
#include "server/domain/GiftCodes.h"
#include "server/domain/IsoTime.h"
#include "server/http/RequestBody.h"
#include "server/http/ServerLog.h"

namespace tangle::server::endpoints {

namespace {

constexpr size_t kMaxKeyBytes = 256;
constexpr size_t kMaxValueBytes = 64 * 1024;

// Shared by save and load, so both accept the same keys. The limit counts bytes, not characters:
// 256 bytes pass and 257 are refused.
void CheckKey(const std::string& key) {
    if (key.empty()) throw ApiError::BadRequest("field \"key\" is required");
    if (key.size() > kMaxKeyBytes) {
        throw ApiError::BadRequest("key is longer than " + std::to_string(kMaxKeyBytes) + " bytes");
    }
}

} // namespace

// Saves one value under the player's key. The key, size and snapshot checks run before the store
// is called, so a refused request writes nothing. A value of 65536 bytes passes the size check,
// and one of 65537 gets a 413.
Json GameDataSave(const ApiContext& ctx, const ApiCall& call) {
    auto request = ReadBody<Bus::CloudSaveRequest>(call.request.body);
    std::string key = Bus::StrOrEmpty(request.key);
    const std::string& value = Bus::StrOrEmpty(request.value);
    CheckKey(key);
    if (value.size() > kMaxValueBytes) {
        throw ApiError(413, ErrorCode::TooLarge,
                       "value is larger than " + std::to_string(kMaxValueBytes) + " bytes");
    }
    RefuseImpossibleSnapshot(ctx, call, key, value);
    // AnswerOnCommit sets call.later, which makes the router hold back the record returned below
    // until the store reports the commit.
    ctx.store.SaveGameData(call.playerId, key, value, call.now, call.AnswerOnCommit());
    // Uses the same call.now that was handed to the store, not a fresh reading of the clock.
    return Json{{"key", key}, {"updated_at", IsoTime(call.now)}};
}

namespace {

// A key with nothing stored is not an error: value and updated_at stay unset. It works from its
// argument alone, since it may run on another thread after the endpoint has returned.
Json LoadAnswer(const std::optional<GameDataRecord>& stored) {
    Bus::CloudSaveLoadData answer;
    if (stored) {
        answer.value = stored->value;
        answer.updated_at = IsoTime(stored->updatedAt);
    }
    return Bus::ToJsonValue(answer);
}

} // namespace

Json GameDataLoad(const ApiContext& ctx, const ApiCall& call) {
    std::string key = call.request.Query("key");
    CheckKey(key);
    ctx.store.LoadGameData(call.playerId, key, call.AnswerWithRead(&LoadAnswer));
    return Json(); // the answer is LoadAnswer's, once the store has read
}

// Redeems a gift code for the calling player. The code is normalized first, so the checks, the
// store and the log all see the same form, and an empty or malformed one is refused without asking
// the store.
Json Redeem(const ApiContext& ctx, const ApiCall& call) {
    auto request = ReadBody<Bus::RedeemRequest>(call.request.body);
    std::string code = NormalizeGiftCode(Bus::StrOrEmpty(request.code));
    if (code.empty()) throw ApiError::BadRequest("field \"code\" is required");
    // The messages below reach the player as they are.
    if (!GiftCodeProblem(code).empty())
        throw ApiError::Business(ErrorCode::CodeMalformed, "This is not a valid gift code.");
    RedeemResult result = ctx.store.Redeem(code, call.playerId, call.now);
    switch (result.status) {
    case RedeemStatus::Redeemed: {
        LogLine("code redeemed code=" + code + " player=" + call.playerId);
        Bus::RedeemResponseData answer;
        // The reward comes from the store as JSON text; parsing it puts it in the answer as JSON
        // and not as a quoted string.
        answer.reward.value = Json::parse(result.rewardJson);
        return Bus::ToJsonValue(answer);
    }
    case RedeemStatus::NotFound:
        throw ApiError::Business(ErrorCode::CodeNotFound, "This gift code does not exist.");
    case RedeemStatus::AlreadyRedeemed:
        throw ApiError::Business(ErrorCode::CodeAlreadyRedeemed,
                                 "You have already redeemed this gift code.");
    case RedeemStatus::Expired:
        throw ApiError::Business(ErrorCode::CodeExpired, "This gift code has expired.");
    case RedeemStatus::UsedUp:
        throw ApiError::Business(ErrorCode::CodeUsedUp, "This gift code has been fully claimed.");
    }
    // The cases above all return or throw, so only a status without a case of its own gets here.
    throw ApiError(500, ErrorCode::Internal, "unexpected redeem result");
}

} // namespace tangle::server::endpoints
