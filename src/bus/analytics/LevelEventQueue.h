// LevelEventQueue: the level events waiting to be sent, kept in the preference store so they
// outlive a run without a connection. Bounded: when it is full the oldest event is dropped and
// counted, and the count goes out with the next batch. Each event sits under its own key with a
// running number, so adding and removing one writes one event, never the whole queue; the
// numbers only grow, so a batch answered after the queue changed removes only what it carried.
#pragma once

#include <cstdint>
#include <string>

#include "host/store/Prefs.h"
#include "wire/LevelEventRecords.h"

namespace Bus {

class LevelEventQueue {
  public:
    static constexpr int DefaultCapacity = 1000;
    static constexpr const char* HeadKey = "LevelEvents.Head";
    static constexpr const char* TailKey = "LevelEvents.Tail";
    static constexpr const char* DroppedKey = "LevelEvents.Dropped";
    static constexpr const char* EventKeyPrefix = "LevelEvents.";

    // What one batch carries, and where it ends in the queue.
    struct Outgoing {
        LevelEventsRequest request;
        int begin = 0, end = 0; // the running numbers it covers, end excluded
    };

    explicit LevelEventQueue(host::PreferenceStore& store, int capacity = DefaultCapacity);

    void Push(const LevelEventData& event);
    int Count() const;
    int64_t Dropped() const;
    bool Empty() const { return Count() == 0 && Dropped() == 0; }
    // The oldest events, at most `maxEvents`, with the dropped count; the queue is unchanged.
    Outgoing Take(int maxEvents) const;
    // The server has the batch: its events leave the queue and its dropped count is settled.
    void Acknowledge(const Outgoing& sent);
    // Forgets every event and the dropped count.
    void Clear();

  private:
    int Head() const;
    int Tail() const;
    static std::string EventKey(int number);

    host::PreferenceStore& store_;
    const int capacity_;
};

} // namespace Bus
