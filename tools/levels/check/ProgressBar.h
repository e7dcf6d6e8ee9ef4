// A progress bar redrawn in place on a terminal, safe to step from several threads. Without
// a stream it draws nothing, so callers pass one only when the output is a terminal.
#pragma once

#include <mutex>
#include <ostream>

namespace tangle::levels {

class ProgressBar {
  public:
    ProgressBar(std::ostream* out, int total) : out_(out), total_(total) {}
    // One more item done; the bar ends its line when the last one is.
    void Step();

  private:
    std::ostream* out_;
    int total_;
    int done_ = 0;
    std::mutex lock_;
};

} // namespace tangle::levels
