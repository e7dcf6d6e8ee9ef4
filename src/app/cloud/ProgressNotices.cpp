/*
 * Connects progress changes to the cloud save and replaces how a reset clears the store, using a
 * flag kept in the engine's own services.
 */
#include "app/cloud/ProgressNotices.h"

#include <string>

#include "bus/commerce/OrderCache.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "game/save/Progress.h"
#include "host/engine/Engine.h"

namespace tangle {

namespace {
struct ProgressConnection {
    bool connected = false;
};
} // namespace

void ConnectProgressToOnlineLayer(host::Engine& engine) {
    ProgressConnection& connection = engine.Service<ProgressConnection>();
    // A second subscription would mark the cloud save dirty twice for each change. As the flag
    // belongs to the engine, another engine still gets its own connection.
    if (connection.connected) return;
    connection.connected = true;
    Progress& progress = Progress::Of(engine);
    progress.Subscribe([](const ProgressChanged& change) {
        Bus::GoogleSdkRuntime::MarkCloudSaveDirty(std::string(change.Text()));
    });
    progress.SetStoreClearer([] { Bus::OrderCache::DeleteAllPreferencesKeepingOrders(); });
}

} // namespace tangle
