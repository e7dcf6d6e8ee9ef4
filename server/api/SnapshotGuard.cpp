/*
 * Decides whether a cloud save may be stored, with the account's history read last. The text is
 * parsed, its values are held against bounds from the settings and the clock, and then its coins
 * are compared with what the account could hold. The first problem found ends the checks; it is
 * flagged in the store and thrown as an ApiError, so the check has to run before the write.
 */
#include "server/api/SnapshotGuard.h"

#include <optional>
#include <wire/GameSnapshot.h>

#include "server/domain/GrantedCoins.h"
#include "server/http/ServerLog.h"

namespace tangle::server {

namespace {

using Bus::SnapshotProblem;
using Bus::SnapshotRefusal;

// Finds no problem when the account has no history or its grants cannot be summed: coins are
// refused only against a bound that could be computed.
std::optional<SnapshotProblem> CoinsProblem(const ApiContext& ctx, const ApiCall& call,
                                            const Bus::GameCloudSaveData& s) {
    // Most saves are within the bound of an account made now that was granted nothing: only
    // the others read what the account was given.
    if (s.coins_amount <= Bus::MaxCoinsHeld(s.level, 0, 0)) return std::nullopt;
    std::optional<AccountHistory> history = ctx.store.History(call.playerId);
    if (!history) return std::nullopt;
    std::optional<int64_t> granted = GrantedCoins(*history, ctx.products);
    if (!granted) return std::nullopt;
    // In seconds; the message below shows whole days, so 200000 seconds reads as 2 days.
    const int64_t age = call.now - history->createdAt;
    const int64_t bound = Bus::MaxCoinsHeld(s.level, age, *granted);
    if (s.coins_amount <= bound) return std::nullopt;
    return SnapshotProblem{SnapshotRefusal::CoinsUnearned,
                           "coins_amount=" + std::to_string(s.coins_amount) + " over the " +
                               std::to_string(bound) + " the account could hold (level " +
                               std::to_string(s.level) + ", granted " + std::to_string(*granted) +
                               ", made " + std::to_string(age / 86400) + " days ago)"};
}

std::optional<SnapshotProblem> Problem(const ApiContext& ctx, const ApiCall& call,
                                       const std::string& value) {
    Bus::SnapshotReading reading = Bus::ReadGameSnapshot(value);
    if (reading.problem) return reading.problem;
    const Bus::SnapshotBounds bounds{static_cast<int32_t>(ctx.settings.levelCount), call.now,
                                     ctx.settings.timestampWindowSeconds};
    // The snapshot is dereferenced only here and below, after a failed reading has returned.
    if (auto problem = Bus::CheckSnapshot(*reading.snapshot, bounds)) return problem;
    return CoinsProblem(ctx, call, *reading.snapshot);
}

} // namespace

void RefuseImpossibleSnapshot(const ApiContext& ctx, const ApiCall& call, const std::string& key,
                              const std::string& value) {
    // Values under other keys pass unchecked.
    if (key != ctx.settings.cloudSaveKey) return;
    std::optional<SnapshotProblem> problem = Problem(ctx, call, value);
    if (!problem) return;
    const std::string name = Bus::SnapshotRefusalName(problem->refusal);
    // The result of Flag decides only about the log line; the save is refused either way.
    if (ctx.store.Flag(FlagRecord{call.playerId, call.now, name, problem->detail, 0},
                       kFlagQuietSeconds)) {
        LogLine("snapshot refused player=" + call.playerId + " code=" + name + " " +
                problem->detail);
    }
    // The refusal's number is itself the error code sent, so renumbering SnapshotRefusal changes
    // what clients receive.
    throw ApiError(400, static_cast<ErrorCode>(problem->refusal), name + ": " + problem->detail);
}

} // namespace tangle::server
