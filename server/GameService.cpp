/*
 * Opens the parts the game API answers from, one after another, and stops at the first that fails,
 * handing back its reason. Nothing half-built reaches the caller, since the unfinished service is
 * destroyed on that return. The API is made last because it takes references to the parts made
 * before it.
 */
#include "server/GameService.h"

#include "server/identity/IdentityVerifierChoice.h"
#include "server/store/OpenStore.h"

namespace tangle::server {

std::unique_ptr<GameService> GameService::Open(const Settings& settings, const DatabaseLocation& db,
                                               std::string* error) {
    std::unique_ptr<GameService> service(new GameService);
    service->settings_ = settings;
    std::string why;
    auto fail = [&] {
        if (error) *error = why;
        return std::unique_ptr<GameService>();
    };
    service->store_ = OpenStore(db, settings.ConnectionsFor(db.kind), &why);
    if (!service->store_) return fail();
    auto productsFile =
        settings.productsFile.empty() ? DefaultAssetDir() / "products.json" : settings.productsFile;
    service->products_ = ProductCatalog::Load(productsFile, &why);
    if (!service->products_) return fail();
    auto legalDir = settings.legalDir.empty() ? DefaultAssetDir() / "legal" : settings.legalDir;
    service->legal_ = LegalLibrary::Load(legalDir, &why);
    if (!service->legal_) return fail();
    service->identity_ = MakeIdentityVerifier(settings, &why);
    if (!service->identity_) return fail();
    // The log's clock reads the service's own copy of the settings, not the caller's, which may be
    // gone by then. That copy sits on the heap with the service, so its address holds when the
    // returned pointer is moved.
    const Settings* own = &service->settings_;
    service->refusals_ = std::make_unique<RefusalLog>([own] { return own->Now(); });
    service->api_ = std::make_unique<GameApi>(ApiContext{
        service->settings_, *service->store_, *service->products_, *service->legal_,
        *service->identity_, *service->refusals_, &service->consumers_, &service->eventCounts_});
    return service;
}

} // namespace tangle::server
