// SimRunner: plays one level headless for tangle-sim. It builds the real level screen on the
// virtual clock with an in-memory preference store, presses start, applies each tap to the
// roll at its cell, waits after each until the board is quiet, and reports the outcome.
#pragma once

#include <iosfwd>

#include "app/sim/SimOptions.h"

namespace tangle::sim {

// Exit status of the driver.
inline constexpr int ExitOk = 0;
inline constexpr int ExitBadInput = base::cli::ExitUsage;

struct SimResult {
    std::string outcome; // "won", "lost" or "playing"
    int tapsApplied = 0;
    int tapsRefused = 0;
    int coins = 0;
    int rollsLeft = 0;
    long long frames = 0;

    std::string ToJson() const;
};

// Runs the options; on bad input writes a message to err and returns ExitBadInput.
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err);

} // namespace tangle::sim
