// Products as the store's billing library describes them, and the query that asks for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bus/billing/library/BillingResult.h"

namespace Bus::BillingLibrary {

// The type of every product this game sells: bought once, consumed by the server, bought again.
inline constexpr const char* ProductTypeInApp = "inapp";

// One price at which a product can be bought once. It has no setters, so a changed price arrives
// as a new object from a new query.
class OneTimePurchaseOfferDetails {
  public:
    OneTimePurchaseOfferDetails(std::string formattedPrice, int64_t priceAmountMicros,
                                std::string priceCurrencyCode, std::string offerToken)
        : formattedPrice_(std::move(formattedPrice)), priceAmountMicros_(priceAmountMicros),
          priceCurrencyCode_(std::move(priceCurrencyCode)), offerToken_(std::move(offerToken)) {}

    // The price in the player's locale, ready to show ("$9.99", "9,99 €").
    const std::string& getFormattedPrice() const { return formattedPrice_; }
    // The same price in millionths of the currency unit, whatever the locale: 9.99 is held as
    // 9990000. Use this for sums and comparisons, since the formatted text differs by locale.
    int64_t getPriceAmountMicros() const { return priceAmountMicros_; }
    // The ISO 4217 code of the currency that priceAmountMicros_ counts in, such as "USD"; amounts
    // with different codes can't be compared.
    const std::string& getPriceCurrencyCode() const { return priceCurrencyCode_; }
    // Names the offer when a purchase is launched; "" when the product has only one.
    const std::string& getOfferToken() const { return offerToken_; }

  private:
    std::string formattedPrice_;
    int64_t priceAmountMicros_ = 0;
    std::string priceCurrencyCode_;
    std::string offerToken_;
};

// One product the store could describe. The offer is optional, so code that shows a price must be
// ready for a product without one.
class ProductDetails {
  public:
    ProductDetails(std::string productId, std::string productType, std::string title,
                   std::optional<OneTimePurchaseOfferDetails> offer)
        : productId_(std::move(productId)), productType_(std::move(productType)),
          title_(std::move(title)), offer_(std::move(offer)) {}

    const std::string& getProductId() const { return productId_; }
    const std::string& getProductType() const { return productType_; }
    const std::string& getTitle() const { return title_; }
    // Null when the product has no one-time offer.
    const OneTimePurchaseOfferDetails* getOneTimePurchaseOfferDetails() const {
        // The pointer leads into this object's own offer_, so it is valid only as long as this
        // ProductDetails lives and is not assigned to. Copy the offer to keep it longer.
        return offer_ ? &*offer_ : nullptr;
    }

  private:
    std::string productId_;
    std::string productType_;
    std::string title_;
    std::optional<OneTimePurchaseOfferDetails> offer_;
};

// A product that was asked for and that the store could not describe (unknown, not sold).
class UnfetchedProduct {
  public:
    UnfetchedProduct(std::string productId, std::string productType)
        : productId_(std::move(productId)), productType_(std::move(productType)) {}
    const std::string& getProductId() const { return productId_; }
    const std::string& getProductType() const { return productType_; }

  private:
    std::string productId_;
    std::string productType_;
};

// The answer to one query, split into products described and products not described. A
// default-made result has two empty lists, so an empty details list alone does not tell which
// products failed.
class QueryProductDetailsResult {
  public:
    QueryProductDetailsResult() = default;
    QueryProductDetailsResult(std::vector<ProductDetails> details,
                              std::vector<UnfetchedProduct> unfetched)
        : details_(std::move(details)), unfetched_(std::move(unfetched)) {}
    const std::vector<ProductDetails>& getProductDetailsList() const { return details_; }
    const std::vector<UnfetchedProduct>& getUnfetchedProductList() const { return unfetched_; }

  private:
    std::vector<ProductDetails> details_;
    std::vector<UnfetchedProduct> unfetched_;
};

// What to ask the store for. The fields are private and have no setters here; only the nested
// builders fill them in, which they may do because a nested class has access to its encloser's
// private members.
class QueryProductDetailsParams {
  public:
    class Product {
      public:
        class Builder;
        static Builder newBuilder();
        const std::string& getProductId() const { return productId_; }
        const std::string& getProductType() const { return productType_; }

      private:
        std::string productId_;
        std::string productType_;
    };
    class Builder;
    static Builder newBuilder();
    const std::vector<Product>& getProductList() const { return products_; }

  private:
    std::vector<Product> products_;
};

// Defined outside Product because BuilderOf holds a Product by value and so needs the complete
// type. The setters return this Builder, so they can be chained; build() hands out a copy, and
// later setter calls leave objects already built as they were.
class QueryProductDetailsParams::Product::Builder : public BuilderOf<Product> {
  public:
    Builder& setProductId(std::string id) {
        built_.productId_ = std::move(id);
        return *this;
    }
    Builder& setProductType(std::string type) {
        built_.productType_ = std::move(type);
        return *this;
    }
};

class QueryProductDetailsParams::Builder : public BuilderOf<QueryProductDetailsParams> {
  public:
    // Replaces the whole list; a second call does not add to the first.
    Builder& setProductList(std::vector<Product> products) {
        built_.products_ = std::move(products);
        return *this;
    }
};

// Placed after both builders because returning one by value needs its full definition, and inline
// because the header may be included in many source files.
inline QueryProductDetailsParams::Product::Builder
QueryProductDetailsParams::Product::newBuilder() {
    return {};
}
inline QueryProductDetailsParams::Builder QueryProductDetailsParams::newBuilder() {
    return {};
}

} // namespace Bus::BillingLibrary
