// In the browser there is one thread: work that the desktop hands to a worker thread runs on
// the page's own loop instead, between frames. RunLater queues a job there; it runs once,
// after `seconds`, unless its owner is gone by then (the job then does nothing).
//
//   BrowserLoop::RunLater(0, alive_, [this] { Answer(); });   // alive_: a shared_ptr<bool>
#pragma once

#include <functional>
#include <memory>

namespace tangle::browser {

class BrowserLoop {
  public:
    static void RunLater(double seconds, std::weak_ptr<bool> owner, std::function<void()> job);
};

} // namespace tangle::browser
