/*
 * Works out how long a request may still wait and takes its duration off the open budget.
 */
#include "bus/server/RequestBudget.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Bus {

RequestBudget::RequestBudget()
    : clock_([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }) {}

std::optional<int> RequestBudget::TimeoutFor(int configuredSeconds) const {
    if (!left_) return configuredSeconds;
    // Below one second the floor would give 0, which stands for no timeout, so the request is
    // refused.
    if (*left_ < 1) return std::nullopt;
    int budget = static_cast<int>(std::floor(*left_));
    return configuredSeconds > 0 ? std::min(configuredSeconds, budget) : budget;
}

void RequestBudget::Spend(double startedAt) {
    if (left_) *left_ -= std::max(0.0, clock_() - startedAt);
}

} // namespace Bus
