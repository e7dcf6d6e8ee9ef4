/*
 * Fetches the board from the engine's services, so callers holding the same engine share one
 * model, registry and set of managers.
 */
#include "game/board/construction/BoardContext.h"

#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/RollMovableManager.h"
#include "game/board/rolls/RollsManager.h"
#include "host/engine/Engine.h"

namespace tangle {

BoardContext& BoardContext::Of(host::Engine& engine) {
    return engine.Service<BoardContext>();
}

} // namespace tangle
