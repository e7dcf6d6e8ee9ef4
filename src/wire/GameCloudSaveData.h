// GameCloudSaveData: the player's progress as the cloud keeps it, one JSON object whose members
// are these fields in this order.
#pragma once

#include <cstdint>
#include <string>

#include "wire/Record.h"

namespace Bus {

struct GameCloudSaveData {
    int32_t version = 1;
    int64_t saved_at = 0; // UTC seconds when the snapshot was built
    int32_t level = 0;
    int32_t coins_amount = 0;
    int32_t item_shuffle_count = 0;
    int32_t item_force_collect_count = 0;
    std::string last_spin_time; // verbatim as the device stored it
    // The sound switch: 1 on, 0 off, -1 never chosen on the device (or a snapshot without it).
    int32_t audio_enabled = -1;
    TANGLE_RECORD(GameCloudSaveData, version, saved_at, level, coins_amount, item_shuffle_count,
                  item_force_collect_count, last_spin_time, audio_enabled)
    bool operator==(const GameCloudSaveData&) const = default;
};

} // namespace Bus
