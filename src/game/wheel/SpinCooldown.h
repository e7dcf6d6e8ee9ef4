// SpinCooldown: the wheel's 24-hour rule as a pure function of the stored spin time and the
// clock, so the panel, the headless driver and the tests read it the same way.
//
// A stored time that cannot be read counts as no spin (a free spin is offered). A stored time
// later than now means the device clock was moved back: the spin is not free until the clock
// passes the stored time by the full cooldown, and the countdown never shows more than the
// cooldown itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tangle {

struct SpinCooldown {
    static constexpr int64_t DurationSeconds = 24 * 60 * 60;

    bool hasStoredSpin = false; // a readable "LastSpinTime"
    bool running = false;       // a free spin is not available yet
    int64_t remainingSeconds = 0;

    static SpinCooldown Evaluate(std::optional<int64_t> lastSpinUtc, int64_t nowUtc);
    // The remaining time as "HH:MM:SS" (each field at least two digits), at most "23:59:59".
    std::string Countdown() const;
};

} // namespace tangle
