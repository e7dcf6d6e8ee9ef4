// A limit on the time a run of requests may spend waiting for the server (the start, so that
// it ends within its deadline whatever the server does). While a budget is open each request's
// timeout is at most what is left of it, and a request once it is spent fails at once; time
// not spent in a request (the player on a sign-in screen) does not count. The clock is real
// time, as the transport's timeouts are; tests hand in their own.
#pragma once

#include <functional>
#include <optional>

namespace Bus {

class RequestBudget {
  public:
    using Clock = std::function<double()>; // seconds, never decreasing

    RequestBudget();
    explicit RequestBudget(Clock clock) : clock_(std::move(clock)) {}

    void Open(double seconds) { left_ = seconds; }
    void Close() { left_.reset(); }
    bool IsOpen() const { return left_.has_value(); }

    // The timeout for a request configured with `configuredSeconds` (0: none): the configured
    // one when no budget is open, else the whole seconds left of it (at most the configured);
    // nullopt when less than a second is left.
    std::optional<int> TimeoutFor(int configuredSeconds) const;
    double Now() const { return clock_(); }
    // A request that began at `startedAt` has ended.
    void Spend(double startedAt);

  private:
    Clock clock_;
    std::optional<double> left_;
};

} // namespace Bus
