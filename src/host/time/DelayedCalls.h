// Delayed calls: methods of components called by name after a delay in game time, once or
// repeating (Component::Invoke…). Kept in a min-heap on (due time, order of scheduling), so
// the calls due in a frame run in that order. A call scheduled while the due ones run, even
// one due at once, waits for the next frame. A call whose target is gone is dropped.
#pragma once

#include <string>
#include <vector>

#include "host/objects/Object.h"
#include "host/time/Clock.h"

namespace host {

class Component;

class DelayedCalls {
  public:
    explicit DelayedCalls(const Clock& clock) : clock_(clock) {}

    // period < 0: once; otherwise repeats every period seconds after the first call.
    void Schedule(Component* target, const std::string& method, float delay, float period);
    // The target's calls of `method`, or all of its calls when method is null.
    void Cancel(const Component* target, const std::string* method);
    bool IsPending(const Component* target, const std::string* method) const;
    // The delayed-call phase of a frame: every call due by now.
    void RunDue();
    void Clear() { heap_.clear(); }

  private:
    struct Entry {
        double due;
        unsigned long long seq;
        Ref<Component> target;
        std::string method;
        float period; // < 0: once
        bool cancelled = false;
    };
    static bool Later(const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
    void Push(Entry entry);

    const Clock& clock_;
    std::vector<Entry> heap_;
    unsigned long long nextSeq_ = 0;
};

} // namespace host
