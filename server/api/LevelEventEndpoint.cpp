// POST /api/v1/events: a batch of level events from the game. The batch is checked whole before
// anything is stored: a body over its limit, more events than a batch may carry, a value that is
// not flat, an unknown type, a level outside the set, a number no game produces or a time past
// the server's window refuses all of it with 400 and the refusal's code (wire/
// LevelEventRecords.h). What passes is stored once per player and event id.
#include <wire/LevelEventRecords.h>

#include "server/api/Endpoints.h"
#include "server/api/LevelEventCounts.h"
#include "server/domain/LevelEvents.h"

namespace tangle::server::endpoints {

namespace {

using Bus::LevelEventsRefusal;

constexpr size_t kMaxEventsBodyBytes = 64 * 1024;
constexpr int64_t kMaxDroppedEvents = 1000000000;

const char* RefusalName(LevelEventsRefusal refusal) {
    switch (refusal) {
    case LevelEventsRefusal::Unreadable:
        return "events_unreadable";
    case LevelEventsRefusal::TooMany:
        return "events_too_many";
    case LevelEventsRefusal::TooLarge:
        return "events_too_large";
    case LevelEventsRefusal::BadId:
        return "event_bad_id";
    case LevelEventsRefusal::UnknownType:
        return "event_unknown_type";
    case LevelEventsRefusal::UnknownLevel:
        return "event_unknown_level";
    case LevelEventsRefusal::BadNumber:
        return "event_bad_number";
    case LevelEventsRefusal::FromFuture:
        return "event_from_future";
    }
    return "events_unreadable";
}

// The refusals of the event checks the stores share, by their short codes.
LevelEventsRefusal FromProblem(const LevelEventProblem& problem) {
    if (problem.code == "bad_id") return LevelEventsRefusal::BadId;
    if (problem.code == "unknown_type") return LevelEventsRefusal::UnknownType;
    if (problem.code == "level_out_of_range") return LevelEventsRefusal::UnknownLevel;
    if (problem.code == "future_time") return LevelEventsRefusal::FromFuture;
    return LevelEventsRefusal::BadNumber;
}

[[noreturn]] void Refuse(const ApiContext& ctx, const ApiCall& call, LevelEventsRefusal refusal,
                         const std::string& detail) {
    const std::string name = RefusalName(refusal);
    if (ctx.eventCounts) ctx.eventCounts->Refused(refusal);
    ctx.refusals.Refused("events refused: " + name,
                         "events refused player=" + call.playerId + " code=" + name);
    throw ApiError(400, static_cast<ErrorCode>(refusal), name + ": " + detail);
}

// The events array as sent (keys match without regard to case, as the record reads them).
const Bus::Json* RawEvents(const Bus::Json& root) {
    for (const auto& [key, value] : root.items())
        if (Bus::EqualsIgnoreCase(key, "events")) return &value;
    return nullptr;
}

// Every event is an object of plain values: an object or array inside one is not an event's.
void RefuseNested(const ApiContext& ctx, const ApiCall& call, const Bus::Json& events) {
    for (size_t i = 0; i < events.size(); ++i) {
        for (const auto& [key, value] : events[i].items()) {
            if (value.is_structured()) {
                Refuse(ctx, call, LevelEventsRefusal::Unreadable,
                       "events[" + std::to_string(i) +
                           "] holds an object or array; an event's "
                           "values are plain");
            }
        }
    }
}

Bus::LevelEventsRequest ReadBatch(const ApiContext& ctx, const ApiCall& call) {
    const std::string& body = call.request.body;
    if (body.size() > kMaxEventsBodyBytes) {
        Refuse(ctx, call, LevelEventsRefusal::TooLarge,
               "the body is larger than " + std::to_string(kMaxEventsBodyBytes) + " bytes");
    }
    Bus::ParseFailure failure;
    auto json = Bus::ParseJson(body, &failure);
    if (!json) {
        Refuse(ctx, call, LevelEventsRefusal::Unreadable,
               failure.tooDeep
                   ? "the body " + failure.message
                   : "the body is not valid JSON (at byte " + std::to_string(failure.byte) + ")");
    }
    if (!json->is_object()) Refuse(ctx, call, LevelEventsRefusal::Unreadable, "not an object");
    const Bus::Json* events = RawEvents(*json);
    if (!events || !events->is_array()) {
        Refuse(ctx, call, LevelEventsRefusal::Unreadable, "field \"events\" must be an array");
    }
    if (events->size() > LevelEventLimits::kBatch) {
        Refuse(ctx, call, LevelEventsRefusal::TooMany,
               std::to_string(events->size()) + " events; a batch carries at most " +
                   std::to_string(LevelEventLimits::kBatch));
    }
    auto read = Bus::FromJsonValue<Bus::LevelEventsRequest>(*json);
    if (read.Failed() || !read.value) {
        Refuse(ctx, call, LevelEventsRefusal::Unreadable, read.Failed() ? read.reason : "empty");
    }
    RefuseNested(ctx, call, *events);
    if (read.value->dropped < 0 || read.value->dropped > kMaxDroppedEvents) {
        Refuse(ctx, call, LevelEventsRefusal::BadNumber,
               "dropped must be 0 to " + std::to_string(kMaxDroppedEvents));
    }
    return std::move(*read.value);
}

} // namespace

Json LevelEventsPost(const ApiContext& ctx, const ApiCall& call) {
    Bus::LevelEventsRequest batch = ReadBatch(ctx, call);
    std::vector<LevelEventRecord> records;
    records.reserve(batch.events.size());
    for (size_t i = 0; i < batch.events.size(); ++i) {
        const Bus::LevelEventData& e = batch.events[i];
        LevelEventRecord record{e.id,      call.playerId, e.type,       e.level, e.time,
                                e.seconds, e.moves,       e.tools_used, call.now};
        if (auto problem = CheckLevelEvent(record, ctx.settings.levelCount, call.now,
                                           ctx.settings.timestampWindowSeconds)) {
            Refuse(ctx, call, FromProblem(*problem),
                   "events[" + std::to_string(i) + "]: " + problem->message);
        }
        records.push_back(std::move(record));
    }
    const int64_t stored = records.empty() ? 0 : int64_t(ctx.store.AddLevelEvents(records));
    const int64_t duplicates = int64_t(records.size()) - stored;
    if (ctx.eventCounts) ctx.eventCounts->Stored(stored, duplicates, batch.dropped);
    Bus::LevelEventsResponseData answer;
    answer.stored = stored;
    answer.duplicates = duplicates;
    return Bus::ToJsonValue(answer);
}

} // namespace tangle::server::endpoints
