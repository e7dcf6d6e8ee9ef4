/*
 * Runs frame hooks in registration order, each guarded so a throwing hook does not stop the rest,
 * and tears the services down.
 */
#include "host/engine/Services.h"

#include "host/engine/Guarded.h"

namespace host {

void Services::OnPhase(FramePhase phase, std::function<void()> hook) {
    hooks_.emplace_back(phase, std::move(hook));
}

void Services::RunPhase(FramePhase phase) {
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].first == phase) {
            auto hook = hooks_[i].second; // a hook may register another
            Guarded("a frame hook", nullptr, hook);
        }
}

void Services::Clear() {
    hooks_.clear();
    byType_.clear();
    // Popped one by one, because vector::clear promises no destruction order.
    while (!order_.empty())
        order_.pop_back();
}

} // namespace host
