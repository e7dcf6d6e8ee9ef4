// Wire records of the level events endpoint: a batch of what happened on levels, and how many
// events the device had to drop since its last accepted batch (its queue is bounded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Record.h"

namespace Bus {

// One event as the game reports it. Every member is a flat value: the server refuses an object
// or array in its place.
struct LevelEventData {
    std::string id;      // unique per device and event; a second copy of an id is not stored
    std::string type;    // "start", "win", "fail", "retry", "skip", "revive" or "quit"
    int64_t level = 0;   // the level's index in the set
    int64_t time = 0;    // Unix seconds on the device when it happened
    int64_t seconds = 0; // played in this attempt so far
    int64_t moves = 0;   // taps the board took in this attempt
    int64_t tools_used = 0;
    TANGLE_RECORD(LevelEventData, id, type, level, time, seconds, moves, tools_used)
    bool operator==(const LevelEventData&) const = default;
};

struct LevelEventsRequest {
    std::vector<LevelEventData> events;
    int64_t dropped = 0; // events the device dropped, oldest first, since its last batch
    TANGLE_RECORD(LevelEventsRequest, events, dropped)
};

struct LevelEventsResponseData {
    int64_t stored = 0;     // new events stored
    int64_t duplicates = 0; // events of the batch the server had already
    TANGLE_RECORD(LevelEventsResponseData, stored, duplicates)
};

// Refusals of a batch: HTTP 400 with one of these envelope codes, and a message that begins
// with the code's name. Nothing of a refused batch is stored, so a device drops the batch
// rather than send it again.
enum class LevelEventsRefusal : int32_t {
    Unreadable = 6001,   // "events_unreadable": not JSON, not an object, a wrong or nested value
    TooMany = 6002,      // "events_too_many": more events than a batch may carry
    TooLarge = 6003,     // "events_too_large": a body over the endpoint's limit
    BadId = 6004,        // "event_bad_id"
    UnknownType = 6005,  // "event_unknown_type"
    UnknownLevel = 6006, // "event_unknown_level": outside the server's level set
    BadNumber = 6007,    // "event_bad_number": seconds, moves, tools, time or dropped
    FromFuture = 6008,   // "event_from_future": later than the server's clock allows
};

inline constexpr int32_t FirstLevelEventsRefusal = 6001;
inline constexpr int32_t LastLevelEventsRefusal = 6008;

inline bool IsLevelEventsRefusal(int64_t code) {
    return code >= FirstLevelEventsRefusal && code <= LastLevelEventsRefusal;
}

} // namespace Bus
