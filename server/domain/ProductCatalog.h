// The products the server sells: store product id → server-side bonus (a reward payload in
// object form, or null). Read once from the products file.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tangle::server {

class ProductCatalog {
  public:
    // The file holds {"products":[{"product_id":"…","bonus":{…}|null}, …]}.
    static std::unique_ptr<ProductCatalog> Load(const std::filesystem::path& file,
                                                std::string* error);
    static std::unique_ptr<ProductCatalog> Parse(const std::string& json, std::string* error);

    bool Has(const std::string& productId) const { return bonus_.count(productId) != 0; }
    // The bonus as compact JSON ("null" when none); nullopt for an unknown product.
    std::optional<std::string> BonusJson(const std::string& productId) const;

  private:
    std::map<std::string, std::string> bonus_;
};

} // namespace tangle::server
