#include "bus/analytics/LevelEventQueue.h"

#include <algorithm>

namespace Bus {

LevelEventQueue::LevelEventQueue(host::PreferenceStore& store, int capacity)
    : store_(store), capacity_(std::max(1, capacity)) {}

int LevelEventQueue::Head() const {
    return store_.GetInt(HeadKey, 0);
}

int LevelEventQueue::Tail() const {
    return std::max(Head(), store_.GetInt(TailKey, 0));
}

std::string LevelEventQueue::EventKey(int number) {
    return EventKeyPrefix + std::to_string(number);
}

int LevelEventQueue::Count() const {
    return Tail() - Head();
}

int64_t LevelEventQueue::Dropped() const {
    return std::max(0, store_.GetInt(DroppedKey, 0));
}

void LevelEventQueue::Push(const LevelEventData& event) {
    host::PreferenceStore::Batch batch(store_);
    int head = Head();
    const int tail = Tail();
    for (; tail - head >= capacity_; ++head) {
        store_.DeleteKey(EventKey(head));
        store_.SetInt(DroppedKey, int(Dropped() + 1));
    }
    store_.SetInt(HeadKey, head);
    store_.SetString(EventKey(tail), WriteJson(event));
    store_.SetInt(TailKey, tail + 1);
    batch.Commit();
}

LevelEventQueue::Outgoing LevelEventQueue::Take(int maxEvents) const {
    Outgoing out;
    const int head = Head();
    out.begin = head;
    out.end = std::min(Tail(), head + std::max(0, maxEvents));
    out.request.dropped = Dropped();
    for (int n = head; n < out.end; ++n) {
        // An entry that does not read (a damaged store) is not sent; it leaves with the batch.
        auto read = ReadJson<LevelEventData>(store_.GetString(EventKey(n), ""));
        if (read.value) out.request.events.push_back(std::move(*read.value));
    }
    return out;
}

void LevelEventQueue::Acknowledge(const Outgoing& sent) {
    host::PreferenceStore::Batch batch(store_);
    const int head = Head();
    for (int n = head; n < sent.end; ++n)
        store_.DeleteKey(EventKey(n));
    store_.SetInt(HeadKey, std::max(head, sent.end));
    // Events of the batch that a full queue dropped while it was on its way were counted as
    // dropped, yet the server has them.
    const int64_t reachedAfterAll = std::max(0, std::min(sent.end, head) - sent.begin);
    store_.SetInt(DroppedKey,
                  int(std::max<int64_t>(0, Dropped() - sent.request.dropped - reachedAfterAll)));
    batch.Commit();
}

void LevelEventQueue::Clear() {
    host::PreferenceStore::Batch batch(store_);
    const int tail = Tail();
    for (int n = Head(); n < tail; ++n)
        store_.DeleteKey(EventKey(n));
    // The numbers go on from where they were, so an answer still on its way removes nothing new.
    store_.SetInt(HeadKey, tail);
    store_.SetInt(DroppedKey, 0);
    batch.Commit();
}

} // namespace Bus
