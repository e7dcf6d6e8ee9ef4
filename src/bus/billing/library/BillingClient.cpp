/*
 * Keeps the installed billing library as a service of the engine: InstallLibrary stores a factory
 * there, and build() later looks it up and passes it the whole builder.
 */
#include "bus/billing/library/BillingClient.h"

#include "host/engine/Engine.h"

namespace Bus::BillingLibrary {

namespace {
struct InstalledBillingLibrary {
    Library library;
};
} // namespace

BillingClient::Builder BillingClient::newBuilder(const host::NativeActivity& activity) {
    Builder builder;
    builder.engine_ = host::Engine::CurrentOrNull();
    builder.activity_ = activity;
    return builder;
}

std::shared_ptr<BillingClient> BillingClient::Builder::build() const {
    // The engine was captured in newBuilder, but the library is looked up only here, so one
    // installed in between still counts.
    if (!engine_ || !listener_) return nullptr;
    const InstalledBillingLibrary* installed = engine_->FindService<InstalledBillingLibrary>();
    // An empty Library must not be called: std::function would throw.
    return installed && installed->library ? installed->library(*this) : nullptr;
}

void InstallLibrary(host::Engine& engine, Library library) {
    engine.Service<InstalledBillingLibrary>().library = std::move(library);
}

Library InstalledLibrary(host::Engine& engine) {
    const InstalledBillingLibrary* installed = engine.FindService<InstalledBillingLibrary>();
    return installed ? installed->library : Library();
}

} // namespace Bus::BillingLibrary
