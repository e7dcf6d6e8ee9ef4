// What a purchase is launched with: the product's details and offer, and the account id that
// travels with the purchase and comes back in its record.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bus/billing/library/ProductDetails.h"

namespace Bus::BillingLibrary {

class BillingFlowParams {
  public:
    class ProductDetailsParams {
      public:
        // Only declared here: its base works on a built_ object of the enclosing class, which is
        // still incomplete inside its own body.
        class Builder;
        static Builder newBuilder();
        // Null until set.
        const ProductDetails* getProductDetails() const {
            // Points into this object, so the pointer must not outlive these params.
            return productDetails_ ? &*productDetails_ : nullptr;
        }
        const std::string& getOfferToken() const { return offerToken_; }

      private:
        std::optional<ProductDetails> productDetails_;
        std::string offerToken_;
    };
    class Builder;
    static Builder newBuilder();
    const std::vector<ProductDetailsParams>& getProductDetailsParamsList() const {
        return productDetailsParams_;
    }
    const std::string& getObfuscatedAccountId() const { return obfuscatedAccountId_; }

  private:
    std::vector<ProductDetailsParams> productDetailsParams_;
    std::string obfuscatedAccountId_;
};

// As a nested class it may write the private fields of ProductDetailsParams directly; the params
// themselves offer only getters.
class BillingFlowParams::ProductDetailsParams::Builder : public BuilderOf<ProductDetailsParams> {
  public:
    Builder& setProductDetails(ProductDetails details) {
        built_.productDetails_ = std::move(details);
        return *this;
    }
    Builder& setOfferToken(std::string token) {
        built_.offerToken_ = std::move(token);
        return *this;
    }
};

class BillingFlowParams::Builder : public BuilderOf<BillingFlowParams> {
  public:
    // Replaces the whole list rather than appending: a second call with one entry after a first
    // with two leaves one.
    Builder& setProductDetailsParamsList(std::vector<ProductDetailsParams> list) {
        built_.productDetailsParams_ = std::move(list);
        return *this;
    }
    Builder& setObfuscatedAccountId(std::string id) {
        built_.obfuscatedAccountId_ = std::move(id);
        return *this;
    }
};

// Defined down here because returning a Builder by value needs its complete type, and inline
// because several source files may include this header.
inline BillingFlowParams::ProductDetailsParams::Builder
BillingFlowParams::ProductDetailsParams::newBuilder() {
    return {};
}
inline BillingFlowParams::Builder BillingFlowParams::newBuilder() {
    return {};
}

} // namespace Bus::BillingLibrary
