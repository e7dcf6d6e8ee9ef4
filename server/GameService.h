// The game API with all it answers from: the settings, the database, the products, the legal
// documents, the identity verifier and the refusal log, opened from the settings in one place.
// The HTTP server serves one; the request fuzzer hands one raw requests directly.
#pragma once

#include <memory>
#include <string>

#include "server/Settings.h"
#include "server/api/GameApi.h"
#include "server/api/LevelEventCounts.h"
#include "server/api/PurchaseConsumption.h"
#include "server/http/RefusalLog.h"

namespace tangle::server {

class GameService {
  public:
    // nullptr and *error when the database, the products, the legal documents or the
    // identity verifier cannot be opened. The settings are checked by the caller.
    static std::unique_ptr<GameService> Open(const Settings& settings, const DatabaseLocation& db,
                                             std::string* error);
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    GameApi& Api() { return *api_; }
    Store& Database() { return *store_; }
    const ProductCatalog& Products() const { return *products_; }
    RefusalLog& Refusals() { return *refusals_; }
    PurchaseConsumers& Consumers() { return consumers_; }
    const LevelEventCounts& EventCounts() const { return eventCounts_; }

  private:
    GameService() = default;

    Settings settings_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<ProductCatalog> products_;
    std::unique_ptr<LegalLibrary> legal_;
    std::unique_ptr<IdentityVerifier> identity_;
    PurchaseConsumers consumers_;
    LevelEventCounts eventCounts_;
    std::unique_ptr<RefusalLog> refusals_;
    std::unique_ptr<GameApi> api_;
};

} // namespace tangle::server
