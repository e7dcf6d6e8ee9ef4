#include "game/board/model/BoardEvents.h"

#include <algorithm>

namespace tangle {

BoardEvents::Subscription BoardEvents::Subscribe(Listener listener) {
    listeners_.emplace_back(next_, std::move(listener));
    return next_++;
}

void BoardEvents::Unsubscribe(Subscription subscription) {
    std::erase_if(listeners_, [&](const auto& entry) { return entry.first == subscription; });
}

void BoardEvents::Report(BoardOutcome outcome) const {
    // A listener may subscribe or leave while it hears the report.
    auto listeners = listeners_;
    for (const auto& [subscription, listener] : listeners)
        if (listener) listener(outcome);
}

} // namespace tangle
