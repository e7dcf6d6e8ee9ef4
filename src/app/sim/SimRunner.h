// SimRunner: plays one level headless for tangle-sim. It builds the real level screen on the
// virtual clock with an in-memory preference store and plays the taps through the LevelDriver
// (start pressed, each tap once the board is quiet), with the tools and the revive the command
// line asks for, and reports the outcome.
#pragma once

#include <iosfwd>

#include "app/sim/LevelDriver.h"
#include "app/sim/SimOptions.h"

namespace tangle::sim {

// Exit status of the driver.
inline constexpr int ExitOk = 0;
inline constexpr int ExitBadInput = base::cli::ExitUsage;

// Runs the options; on bad input writes a message to err and returns ExitBadInput.
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err);

} // namespace tangle::sim
