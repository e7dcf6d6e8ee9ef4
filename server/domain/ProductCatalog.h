// The products the server sells: store product id → the coins the game's shop gives for it,
// the server-side bonus (a reward payload in object form, or null) and, when the file gives it,
// the price in cents (the console's revenue). Read once from the products file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tangle::server {

class ProductCatalog {
  public:
    // The file holds {"products":[{"product_id":"…","coins":N,"bonus":{…}|null,
    // "price_cents":N}, …]}; "coins" may be left out when the shop's coins for the product are
    // not known, "price_cents" (a whole number from 0) when its price is not.
    static std::unique_ptr<ProductCatalog> Load(const std::filesystem::path& file,
                                                std::string* error);
    static std::unique_ptr<ProductCatalog> Parse(const std::string& json, std::string* error);

    bool Has(const std::string& productId) const { return bonus_.count(productId) != 0; }
    // The bonus as compact JSON ("null" when none); nullopt for an unknown product.
    std::optional<std::string> BonusJson(const std::string& productId) const;
    // The coins the game's shop gives for the product (besides its bonus); nullopt when the
    // product is unknown or its file gives no "coins".
    std::optional<int64_t> Coins(const std::string& productId) const;

    std::optional<int64_t> PriceCents(const std::string& productId) const;

  private:
    std::map<std::string, std::string> bonus_;
    std::map<std::string, int64_t> coins_;
    std::map<std::string, int64_t> priceCents_;
};

} // namespace tangle::server
