// The level flow's events, queued for the game server: each gets a random id and the device's
// UTC time, and is kept only while the player allows it (the "Analytics" switch and the
// accepted terms); the online layer's uploader sends the queue.
#pragma once

#include "game/flow/LevelEventSink.h"

namespace tangle {

class LevelEventRecorder final : public LevelEventSink {
  public:
    // One for the whole program: it keeps nothing itself and writes to the current engine's
    // preference store.
    static LevelEventRecorder& Shared();

    void Record(const LevelEvent& event) override;
};

} // namespace tangle
