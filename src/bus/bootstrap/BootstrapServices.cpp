/*
 * Looks up the one set of bootstrap services an engine holds, for a given or current engine.
 */
#include "bus/bootstrap/BootstrapServices.h"

#include "host/engine/Engine.h"

namespace Bus {

BootstrapServices& BootstrapServices::Of(host::Engine& engine) {
    return engine.Service<BootstrapServices>();
}

BootstrapServices& BootstrapServices::Current() {
    return Of(host::Engine::Current());
}

} // namespace Bus
