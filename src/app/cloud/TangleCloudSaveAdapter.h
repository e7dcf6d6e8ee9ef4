// TangleCloudSaveAdapter: the game's snapshot for the cloud save — the stored level, coins,
// tool items and the wheel's last free spin. A merge keeps, field by field, the larger counter
// and the later spin time, so a cloud copy never takes progress away. A snapshot from the
// server that is not JSON, or whose values no real progress can have (a level or balance far
// over the game's caps, wire/GameSnapshot.h), is refused as a whole: it reads as an empty
// snapshot, which the merge then outweighs, so the local state stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bus/cloudsave/ICloudSaveAdapter.h"
#include "game/save/Progress.h"

namespace tangle {

class TangleCloudSaveAdapter final : public Bus::ICloudSaveAdapter {
  public:
    static constexpr const char* LevelKey = Progress::LevelKey;
    static constexpr const char* CoinsKey = Progress::CoinsKey;
    static constexpr const char* LastSpinTimeKey = Progress::LastSpinTimeKey;

    Bus::GameCloudSaveData BuildSnapshot() override;
    Bus::GameCloudSaveData Merge(const Bus::GameCloudSaveData* localData,
                                 const Bus::GameCloudSaveData* remoteData) override;
    void ApplySnapshot(const Bus::GameCloudSaveData* snapshot) override;
    std::string Serialize(const Bus::GameCloudSaveData* snapshot) override;
    Bus::GameCloudSaveData Deserialize(const std::string& json) override;

    // The later of two stored spin times; an unreadable first one gives the second unchanged,
    // an unreadable second one the first; a tie gives the first.
    static std::string PickLatestTime(const std::string& a, const std::string& b);
    // The UTC seconds of a stored time read by the device culture's rules; none when unreadable.
    static std::optional<int64_t> ParseUtc(const std::string& raw);
};

} // namespace tangle
