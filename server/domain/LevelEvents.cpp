/*
 * Checks single level events and condenses counted groups of them into one row per level.
 * CheckLevelEvent judges an event by its fields and the limits alone, without looking at other
 * events. BuildLevelFunnel adds the groups up, takes win rates and medians, and its rows go to the
 * CSV or JSON writer. A value of -1 means "none" all the way through, and each writer turns it
 * into its own form of empty.
 */
#include "server/domain/LevelEvents.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

namespace tangle::server {

namespace {

bool IsIdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

LevelEventProblem Problem(const char* code, std::string message) {
    return LevelEventProblem{code, std::move(message)};
}

// The median of values given as value → how often, -1 when there are none.
double WeightedMedian(const std::map<int64_t, int64_t>& counts) {
    int64_t total = 0;
    for (const auto& [value, count] : counts)
        total += count;
    if (total == 0) return -1;
    // The values at positions (total-1)/2 and total/2 (0-based) in sorted order.
    int64_t lowAt = (total - 1) / 2, highAt = total / 2, seen = 0;
    // The counts stand for a sorted list that is never written out; `seen` is how many entries lie
    // before the current value. For 10 once and 20 once, positions 0 and 1 give 10 and 20, so the
    // median is 15. For 5 twice and 9 once, both positions are 1 and the median is 5.
    double low = 0, high = 0;
    bool haveLow = false;
    for (const auto& [value, count] : counts) {
        // Without haveLow, each later value would pass this test too and overwrite the low middle.
        if (!haveLow && seen + count > lowAt) {
            low = double(value);
            haveLow = true;
        }
        if (seen + count > highAt) {
            high = double(value);
            break;
        }
        seen += count;
    }
    return (low + high) / 2;
}

std::string Number(double value, const char* format) {
    // Rates and medians of real events are not negative, so a value below 0 can only be the "none"
    // mark, and its CSV cell stays empty.
    if (value < 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

const std::vector<std::string_view>& LevelEventTypes() {
    // Built once on the first call, so the returned reference stays valid. A new type also needs a
    // place in the message of CheckLevelEvent and, to be counted, in BuildLevelFunnel.
    static const std::vector<std::string_view> types{"start", "win",    "fail", "retry",
                                                     "skip",  "revive", "quit"};
    return types;
}

bool IsLevelEventType(std::string_view type) {
    const auto& types = LevelEventTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

std::optional<LevelEventProblem> CheckLevelEvent(const LevelEventRecord& e, int64_t levelCount,
                                                 int64_t now, int64_t timeWindow) {
    using L = LevelEventLimits;
    // The length is tested before the characters because all_of is true for an empty id.
    if (e.eventId.empty() || e.eventId.size() > L::kIdLength ||
        !std::all_of(e.eventId.begin(), e.eventId.end(), IsIdCharacter)) {
        return Problem("bad_id", "event id must be 1 to 64 letters, digits or -_.:");
    }
    if (!IsLevelEventType(e.type)) {
        return Problem("unknown_type", "event type must be one of start, win, fail, retry, "
                                       "skip, revive, quit");
    }
    // With a level count of 0 every level is refused; with 100 the last valid one is 99.
    if (e.level < 0 || e.level >= levelCount) {
        return Problem("level_out_of_range", "level must be 0 to " +
                                                 std::to_string(levelCount - 1) + ", not " +
                                                 std::to_string(e.level));
    }
    if (e.seconds < 0 || e.seconds > L::kSeconds) {
        return Problem("bad_number", "seconds must be 0 to " + std::to_string(L::kSeconds));
    }
    if (e.moves < 0 || e.moves > L::kMoves) {
        return Problem("bad_number", "moves must be 0 to " + std::to_string(L::kMoves));
    }
    if (e.toolsUsed < 0 || e.toolsUsed > L::kTools) {
        return Problem("bad_number", "tools used must be 0 to " + std::to_string(L::kTools));
    }
    // The window allows for a device clock that runs ahead. An event exactly `timeWindow` seconds
    // after `now` still passes.
    if (e.clientTime > now + timeWindow) {
        return Problem("future_time", "the event's time is in the future");
    }
    if (e.clientTime < L::kOldestClientTime) {
        return Problem("bad_number", "the event's time is before 2020");
    }
    return std::nullopt;
}

std::vector<LevelFunnelRow> BuildLevelFunnel(const std::vector<LevelEventGroup>& groups) {
    struct Level {
        LevelFunnelRow row;
        std::map<int64_t, int64_t> seconds, moves; // of attempts that ended
    };
    // The map creates a level on its first group and keeps the levels sorted, so groups may come
    // in any order and several of one type on one level add up.
    std::map<int64_t, Level> levels;
    for (const auto& g : groups) {
        Level& l = levels[g.level];
        l.row.level = g.level;
        if (g.type == "start") l.row.starts += g.count;
        if (g.type == "retry") l.row.retries += g.count;
        if (g.type == "skip") l.row.skips += g.count;
        if (g.type == "revive") l.row.revives += g.count;
        if (g.type == "quit") l.row.quits += g.count;
        if (g.type == "win") l.row.wins += g.count;
        if (g.type == "fail") l.row.fails += g.count;
        // Only wins and fails end an attempt here. The times and moves of starts, retries, skips,
        // revives and quits stay out of the medians.
        if (g.type == "win" || g.type == "fail") {
            l.seconds[g.seconds] += g.count;
            l.moves[g.moves] += g.count;
        }
    }
    std::vector<LevelFunnelRow> rows;
    rows.reserve(levels.size());
    for (auto& [index, l] : levels) {
        // Three wins and one fail give 0.75, however many starts there were. Without the test, a
        // level with no ended attempt would divide 0 by 0; it keeps -1 instead.
        if (l.row.Attempts() > 0) l.row.winRate = double(l.row.wins) / double(l.row.Attempts());
        // Seconds and moves are ranked apart from each other, so the two medians of a row need not
        // come from the same attempt.
        l.row.medianSeconds = WeightedMedian(l.seconds);
        l.row.medianMoves = WeightedMedian(l.moves);
        rows.push_back(l.row);
    }
    return rows;
}

std::string LevelFunnelCsv(const std::vector<LevelFunnelRow>& rows) {
    std::string out = "level,starts,wins,fails,retries,skips,revives,quits,win_rate,"
                      "median_seconds,median_moves\n";
    for (const auto& r : rows) {
        // The order of these cells must match the header line above. No cell needs quoting, as
        // they hold just numbers or nothing.
        out += std::to_string(r.level) + "," + std::to_string(r.starts) + "," +
               std::to_string(r.wins) + "," + std::to_string(r.fails) + "," +
               std::to_string(r.retries) + "," + std::to_string(r.skips) + "," +
               std::to_string(r.revives) + "," + std::to_string(r.quits) + "," +
               Number(r.winRate, "%.4f") + "," + Number(r.medianSeconds, "%.1f") + "," +
               Number(r.medianMoves, "%.1f") + "\n";
    }
    return out;
}

std::string LevelFunnelJson(const std::vector<LevelFunnelRow>& rows) {
    // A default-made JSON value is null, which keeps "no ended attempt" apart from a real win rate
    // of 0.
    auto orNull = [](double value) { return value < 0 ? nlohmann::json() : nlohmann::json(value); };
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : rows) {
        out.push_back({{"level", r.level},
                       {"starts", r.starts},
                       {"wins", r.wins},
                       {"fails", r.fails},
                       {"retries", r.retries},
                       {"skips", r.skips},
                       {"revives", r.revives},
                       {"quits", r.quits},
                       {"win_rate", orNull(r.winRate)},
                       {"median_seconds", orNull(r.medianSeconds)},
                       {"median_moves", orNull(r.medianMoves)}});
    }
    return out.dump(2) + "\n";
}

} // namespace tangle::server
