// ProgressNotices: ties an engine's stored progress to the online layer. Every change the
// player makes marks the cloud save dirty with its reason, and a reset of the progress keeps
// the order-recovery cache, so a paid purchase still in flight is not lost with it.
#pragma once

#include "host/engine/EngineFwd.h"

namespace tangle {

// Once per engine; later calls change nothing.
void ConnectProgressToOnlineLayer(host::Engine& engine);

} // namespace tangle
