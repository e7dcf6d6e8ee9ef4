// The --startup run of tangle-sim: the application's start, headless, against the embedded
// game server started in-process with its files under --data-dir.
#pragma once

#include <iosfwd>

#include "app/sim/SimOptions.h"

namespace tangle::sim {

int RunStartupSim(const SimOptions& options, std::ostream& out, std::ostream& err);

} // namespace tangle::sim
