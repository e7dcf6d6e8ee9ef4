/*
 * Turns one level event into a queue entry for the server, stamping it with an id and a time, and
 * pushes it to the preference store.
 */
#include "app/analytics/LevelEventRecorder.h"

#include "bus/analytics/Analytics.h"
#include "bus/analytics/LevelEventQueue.h"
#include "bus/views/Utility.h"
#include "host/store/Prefs.h"
#include "wire/Crypto.h"

namespace tangle {

namespace {
constexpr size_t IdRandomBytes = 12; // 16 characters, unique enough per device
} // namespace

LevelEventRecorder& LevelEventRecorder::Shared() {
    static LevelEventRecorder recorder;
    return recorder;
}

void LevelEventRecorder::Record(const LevelEvent& event) {
    // Checked before anything is built, so an event that is not allowed is dropped for good and
    // not held for later.
    if (!Bus::Analytics::Allowed()) return;
    Bus::LevelEventData data;
    data.id = Bus::Crypto::RandomUrlSafe(IdRandomBytes);
    data.type = LevelEventName(event.kind);
    data.level = event.level;
    data.time = Bus::Utility::GetCurTimeStamp();
    data.seconds = event.seconds;
    data.moves = event.moves;
    data.tools_used = event.toolsUsed;
    // The queue object is made afresh for each event over the current store, so the shared
    // recorder holds no engine's state.
    Bus::LevelEventQueue(host::PlayerPrefs::Store()).Push(data);
}

} // namespace tangle
