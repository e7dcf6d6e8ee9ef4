// StoreConsumer: the game server's way to consume at the desktop store: it removes the
// purchase from the store's purchases file, so the purchase is no longer owned.
#pragma once

#include "app/shop/store/StorePurchasesFile.h"
#include "server/api/PurchaseConsumption.h"

namespace tangle::shop {

class StoreConsumer final : public server::PurchaseConsumer {
  public:
    explicit StoreConsumer(std::filesystem::path purchasesFile) : file_(std::move(purchasesFile)) {}
    bool Consume(const std::string&, const std::string& purchaseToken,
                 std::string* error) override {
        return file_.Consume(purchaseToken, error);
    }

  private:
    StorePurchasesFile file_;
};

} // namespace tangle::shop
