/*
 * Keeps component calls in a heap ordered by due time and runs those the clock has reached.
 * Schedule adds entries, Cancel marks them, and RunDue pops them, dropping marked ones and entries
 * whose target is gone.
 */
#include "host/time/DelayedCalls.h"

#include <algorithm>

#include "host/engine/Guarded.h"
#include "host/objects/Component.h"

namespace host {

void DelayedCalls::Push(Entry entry) {
    heap_.push_back(std::move(entry));
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void DelayedCalls::Schedule(Component* target, const std::string& method, float delay,
                            float period) {
    if (!target || !target->IsAlive()) return;
    Push({clock_.time + std::max(0.f, delay), nextSeq_++, target, method, period});
}

void DelayedCalls::Cancel(const Component* target, const std::string* method) {
    // Entries are only marked, because erasing from the middle would break the heap order.
    for (auto& e : heap_)
        if (e.target.get() == target && (!method || e.method == *method)) e.cancelled = true;
}

bool DelayedCalls::IsPending(const Component* target, const std::string* method) const {
    for (auto& e : heap_)
        if (!e.cancelled && e.target.get() == target && (!method || e.method == *method))
            return true;
    return false;
}

void DelayedCalls::RunDue() {
    // Calls numbered from here on, repeats included, are set aside until the loop ends. Pushed
    // straight back, one that is already due would be popped again without end.
    const unsigned long long limit = nextSeq_;
    std::vector<Entry> deferred;
    while (!heap_.empty() && heap_.front().due <= clock_.time + Clock::Slack) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        Entry e = std::move(heap_.back());
        heap_.pop_back();
        if (e.cancelled || !e.target) continue;
        if (e.seq >= limit) { // scheduled during this phase: next frame
            deferred.push_back(std::move(e));
            continue;
        }
        Component* c = e.target.get();
        if (e.period >= 0) {
            Entry again = e;
            // Counting from the old due time avoids drift. With period 0.1, a call due at 1.0 but
            // run at 1.35 is next due at 1.1 and catches up one call per frame.
            again.due = e.due + std::max(e.period, 1e-6f);
            again.seq = nextSeq_++;
            // Queued before the call, so the method can cancel its own repetition.
            Push(std::move(again));
        }
        Guarded(e.method.c_str(), c, [&] { c->CallMethod(e.method); });
    }
    for (auto& e : deferred)
        Push(std::move(e));
}

} // namespace host
