/*
 * Installs the factory with which the engine's bootstrap makes its cloud save service. Each call
 * builds a new service with an adapter of its own, and nothing is built until then.
 */
#include "app/cloud/CloudSaveServices.h"

#include "app/cloud/TangleCloudSaveAdapter.h"
#include "bus/bootstrap/BootstrapServices.h"
#include "bus/cloudsave/CloudSaveService.h"
#include "host/engine/EngineFwd.h"

namespace tangle {

void ConfigureCloudSave(host::Engine& engine) {
    Bus::BootstrapServices::Of(engine).makeCloudSave = [](Bus::GameServerApi& api,
                                                          const Bus::GoogleSdkLocalConfig& config) {
        return std::make_unique<Bus::CloudSaveService>(
            api, std::make_unique<TangleCloudSaveAdapter>(), config);
    };
}

} // namespace tangle
