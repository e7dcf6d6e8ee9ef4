// What the events endpoint did since the server started: events stored, copies it already had,
// events devices said they dropped, and refused batches by refusal code. Kept in memory for
// the operator (one per game service); requests of every thread count into it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include <wire/LevelEventRecords.h>

namespace tangle::server {

class LevelEventCounts {
  public:
    void Stored(int64_t stored, int64_t duplicates, int64_t dropped) {
        stored_ += stored;
        duplicates_ += duplicates;
        dropped_ += dropped;
    }
    void Refused(Bus::LevelEventsRefusal refusal) { refused_[Index(refusal)] += 1; }

    int64_t StoredEvents() const { return stored_; }
    int64_t Duplicates() const { return duplicates_; }
    int64_t DroppedOnDevices() const { return dropped_; }
    int64_t Refused(Bus::LevelEventsRefusal refusal) const { return refused_[Index(refusal)]; }
    int64_t RefusedBatches() const {
        int64_t total = 0;
        for (const auto& count : refused_)
            total += count;
        return total;
    }

  private:
    static constexpr size_t kCodes = Bus::LastLevelEventsRefusal - Bus::FirstLevelEventsRefusal + 1;
    static size_t Index(Bus::LevelEventsRefusal refusal) {
        return size_t(int32_t(refusal) - Bus::FirstLevelEventsRefusal);
    }

    std::atomic<int64_t> stored_{0}, duplicates_{0}, dropped_{0};
    std::array<std::atomic<int64_t>, kCodes> refused_{};
};

} // namespace tangle::server
