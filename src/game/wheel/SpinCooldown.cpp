#include "game/wheel/SpinCooldown.h"

#include <algorithm>
#include <cstdio>

namespace tangle {

SpinCooldown SpinCooldown::Evaluate(std::optional<int64_t> lastSpinUtc, int64_t nowUtc) {
    SpinCooldown c;
    if (!lastSpinUtc) return c;
    c.hasStoredSpin = true;
    const int64_t elapsed = nowUtc - *lastSpinUtc;
    if (elapsed >= DurationSeconds) return c;
    c.running = true;
    // A stored time 100 s ahead makes elapsed -100 and the difference 86500, which is cut to
    // 86400.
    c.remainingSeconds = std::min(DurationSeconds - elapsed, DurationSeconds);
    return c;
}

std::string SpinCooldown::Countdown() const {
    // Hours run 0 to 23: the full day (the second of the spin, or a clock set back) shows as
    // its last second.
    int64_t s = std::clamp<int64_t>(remainingSeconds, 0, DurationSeconds - 1);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

} // namespace tangle
