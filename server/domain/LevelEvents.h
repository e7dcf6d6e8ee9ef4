// Level events the game reports (a level started, won, failed, retried, skipped, revived or
// quit), the checks an event must pass before it is stored, and the per-level funnel built
// from the stored ones. The events endpoint, the store and the console share these, so an
// event means the same wherever it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tangle::server {

struct LevelEventRecord {
    std::string eventId; // chosen by the client; a second copy of the same id is not stored
    std::string playerId;
    std::string type; // one of LevelEventTypes()
    int64_t level = 0;
    int64_t clientTime = 0; // Unix seconds on the player's device
    int64_t seconds = 0;    // played in this attempt so far
    int64_t moves = 0;
    int64_t toolsUsed = 0;
    int64_t receivedAt = 0; // Unix seconds on the server
};

// "start", "win", "fail", "retry", "skip", "revive", "quit".
const std::vector<std::string_view>& LevelEventTypes();
bool IsLevelEventType(std::string_view type);

// The most events one batch may carry, and the bounds of an event's numbers.
struct LevelEventLimits {
    static constexpr size_t kBatch = 200;
    static constexpr size_t kIdLength = 64;
    static constexpr int64_t kSeconds = 24 * 3600; // one attempt
    static constexpr int64_t kMoves = 100000;
    static constexpr int64_t kTools = 1000;
    // A client time older than this before the server's is refused too: no game is that old.
    static constexpr int64_t kOldestClientTime = 1577836800; // 2020-01-01
};

// Why an event is refused: a short code for the answer and the log, and a sentence.
struct LevelEventProblem {
    std::string code; // "unknown_type", "bad_id", "level_out_of_range", "bad_number",
                      // "future_time"
    std::string message;
};

// The first problem of an event, or nullopt when it may be stored. `levelCount` is the
// number of levels in the set (valid levels are 0 … levelCount-1); a client time more than
// `timeWindow` seconds after `now` is refused.
std::optional<LevelEventProblem> CheckLevelEvent(const LevelEventRecord& event, int64_t levelCount,
                                                 int64_t now, int64_t timeWindow);

// One group of stored events as both stores count them: how many events of one type on one
// level had these seconds and moves.
struct LevelEventGroup {
    int64_t level = 0;
    std::string type;
    int64_t seconds = 0;
    int64_t moves = 0;
    int64_t count = 0;
};

// How real players fared on one level. The win rate is over attempts played to an end (won or
// failed); the medians are over those attempts too. -1 where no attempt ended.
struct LevelFunnelRow {
    int64_t level = 0;
    int64_t starts = 0;
    int64_t wins = 0;
    int64_t fails = 0;
    int64_t retries = 0;
    int64_t skips = 0;
    int64_t revives = 0;
    int64_t quits = 0;
    double winRate = -1;
    double medianSeconds = -1;
    double medianMoves = -1;
    int64_t Attempts() const { return wins + fails; }
};

// One row per level that has any event, by level.
std::vector<LevelFunnelRow> BuildLevelFunnel(const std::vector<LevelEventGroup>& groups);

// The funnel as the export writes it: CSV with a header line, or a JSON array of objects with
// the same names ("level", "starts", …, "win_rate", "median_seconds", "median_moves"; null
// where there is no value).
std::string LevelFunnelCsv(const std::vector<LevelFunnelRow>& rows);
std::string LevelFunnelJson(const std::vector<LevelFunnelRow>& rows);

} // namespace tangle::server
