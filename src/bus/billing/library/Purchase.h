// Purchases as the store's billing library reports them, and the parameters of the calls that
// list, acknowledge and consume them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bus/billing/library/BillingResult.h"

namespace Bus::BillingLibrary {

enum PurchaseState : int { UnspecifiedState = 0, Purchased = 1, Pending = 2 };

class AccountIdentifiers {
  public:
    explicit AccountIdentifiers(std::string obfuscatedAccountId)
        : obfuscatedAccountId_(std::move(obfuscatedAccountId)) {}
    const std::string& getObfuscatedAccountId() const { return obfuscatedAccountId_; }

  private:
    std::string obfuscatedAccountId_;
};

class Purchase {
  public:
    // What a library fills in when it reports a purchase.
    struct Data {
        std::vector<std::string> products;
        std::string purchaseToken;
        std::string orderId; // none yet while the payment is pending
        int purchaseState = UnspecifiedState;
        int64_t purchaseTime = 0; // milliseconds since 1970
        bool acknowledged = false;
        std::optional<AccountIdentifiers> accountIdentifiers;
    };
    explicit Purchase(Data data) : data_(std::move(data)) {}

    const std::vector<std::string>& getProducts() const { return data_.products; }
    const std::string& getPurchaseToken() const { return data_.purchaseToken; }
    const std::string& getOrderId() const { return data_.orderId; }
    int getPurchaseState() const { return data_.purchaseState; }
    int64_t getPurchaseTime() const { return data_.purchaseTime; }
    bool isAcknowledged() const { return data_.acknowledged; }
    // Null when the purchase was launched without an account id.
    const AccountIdentifiers* getAccountIdentifiers() const {
        return data_.accountIdentifiers ? &*data_.accountIdentifiers : nullptr;
    }

  private:
    Data data_;
};

class QueryPurchasesParams {
  public:
    class Builder;
    static Builder newBuilder();
    const std::string& getProductType() const { return productType_; }

  private:
    std::string productType_;
};

class QueryPurchasesParams::Builder : public BuilderOf<QueryPurchasesParams> {
  public:
    Builder& setProductType(std::string type) {
        built_.productType_ = std::move(type);
        return *this;
    }
};
inline QueryPurchasesParams::Builder QueryPurchasesParams::newBuilder() {
    return {};
}

// The parameters of a call about one purchase, named by its token.
template <class Call> class PurchaseTokenParams {
  public:
    class Builder {
      public:
        Builder& setPurchaseToken(std::string token) {
            token_ = std::move(token);
            return *this;
        }
        PurchaseTokenParams build() const {
            PurchaseTokenParams params;
            params.purchaseToken_ = token_;
            return params;
        }

      private:
        std::string token_;
    };
    static Builder newBuilder() { return {}; }
    const std::string& getPurchaseToken() const { return purchaseToken_; }

  private:
    std::string purchaseToken_;
};

// Consuming removes a purchase from the player's: the product can be bought again.
using ConsumeParams = PurchaseTokenParams<struct ConsumeCall>;
// Acknowledging keeps a purchase that is not consumed from being refunded by the store.
using AcknowledgePurchaseParams = PurchaseTokenParams<struct AcknowledgeCall>;

} // namespace Bus::BillingLibrary
