// BoardEvents: how the board tells the level around it what happened — the level is won, the
// level is lost, or the board changed (a roll left, landed or was removed). The board reports;
// the level flow subscribes. The board never calls the flow.
#pragma once

#include <functional>
#include <vector>

namespace tangle {

enum class BoardOutcome { Won, Lost, Changed };

class BoardEvents {
  public:
    using Listener = std::function<void(BoardOutcome)>;
    using Subscription = int;

    Subscription Subscribe(Listener listener);
    void Unsubscribe(Subscription subscription);
    // Every listener subscribed when the report starts hears it, in subscription order.
    void Report(BoardOutcome outcome) const;

  private:
    std::vector<std::pair<Subscription, Listener>> listeners_;
    Subscription next_ = 1;
};

} // namespace tangle
