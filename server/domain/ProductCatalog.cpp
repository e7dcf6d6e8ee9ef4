#include "server/domain/ProductCatalog.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "wire/RewardPayload.h"

namespace tangle::server {

// Reads the products file into three maps keyed by product id and answers lookups from them. Load
// fetches the text and Parse checks it entry by entry; the first problem discards the whole
// catalog, so a caller never gets a partly read one. Each product has an entry in the bonus map,
// while coins and price are there only if the file gives them.
std::unique_ptr<ProductCatalog> ProductCatalog::Parse(const std::string& text, std::string* error) {
    // The ordered JSON type keeps a bonus's keys in the order of the file when it is written out
    // again.
    auto root = nlohmann::ordered_json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("products") ||
        !root["products"].is_array()) {
        if (error) *error = "products file must be an object with a \"products\" array";
        return nullptr;
    }
    auto catalog = std::make_unique<ProductCatalog>();
    for (const auto& entry : root["products"]) {
        if (!entry.is_object() || !entry.contains("product_id") ||
            !entry["product_id"].is_string() || entry["product_id"].get<std::string>().empty()) {
            if (error) *error = "every product needs a non-empty string \"product_id\"";
            return nullptr;
        }
        std::string id = entry["product_id"].get<std::string>();
        // A missing bonus and an explicit null are treated alike: both skip the payload check and
        // are kept as the text "null".
        auto bonus = entry.contains("bonus") ? entry["bonus"] : nlohmann::ordered_json();
        if (!bonus.is_null() && !bonus.is_object()) {
            if (error) *error = "bonus of product \"" + id + "\" must be an object or null";
            return nullptr;
        }
        if (std::string problem = bonus.is_null() ? "" : Bus::RewardPayloadProblem(bonus);
            !problem.empty()) {
            if (error) *error = "bonus of product \"" + id + "\" " + problem;
            return nullptr;
        }
        if (entry.contains("coins")) {
            const auto& coins = entry["coins"];
            // The type is tested before the value is read, so 5.0 or "5" is refused. An unsigned
            // number too big for int64_t turns negative in the conversion, and the test below 0
            // catches it.
            if (!coins.is_number_integer() || coins.get<int64_t>() < 0 ||
                coins.get<int64_t>() > Bus::MaxRewardCoins) {
                if (error) {
                    *error = "coins of product \"" + id + "\" must be a whole number from 0 to " +
                             std::to_string(Bus::MaxRewardCoins);
                }
                return nullptr;
            }
            catalog->coins_[id] = coins.get<int64_t>();
        }

        // Optional like the coins, but without an upper limit of its own. A price of 0 is kept and
        // differs from no price.
        if (entry.contains("price_cents")) {
            const auto& price = entry["price_cents"];
            if (!price.is_number_integer() || price.get<int64_t>() < 0) {
                if (error)
                    *error = "price_cents of product \"" + id +
                             "\" must be a whole "
                             "number from 0";
                return nullptr;
            }
            catalog->priceCents_[id] = price.get<int64_t>();
        }
        // emplace does not replace an existing entry, so `second` is false for a repeated id. The
        // coins and price of the repeat are already written by then, which does not matter as the
        // catalog is dropped.
        if (!catalog->bonus_.emplace(id, bonus.dump()).second) {
            if (error) *error = "product \"" + id + "\" is listed twice";
            return nullptr;
        }
    }
    return catalog;
}

std::unique_ptr<ProductCatalog> ProductCatalog::Load(const std::filesystem::path& file,
                                                     std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read products file " + file.string();
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Parse gets its own string, so its message can be given the file name and a null `error`
    // needs no extra case.
    std::string problem;
    auto catalog = Parse(text.str(), &problem);
    if (!catalog && error) *error = file.string() + ": " + problem;
    return catalog;
}

std::optional<std::string> ProductCatalog::BonusJson(const std::string& productId) const {
    auto it = bonus_.find(productId);
    // nullopt means the product is not in the file; a listed product without a bonus returns the
    // text "null".
    if (it == bonus_.end()) return std::nullopt;
    return it->second;
}

std::optional<int64_t> ProductCatalog::Coins(const std::string& productId) const {
    auto it = coins_.find(productId);
    // An unknown product and one listed without coins give the same nullopt. GrantedCoins relies
    // on this not being 0.
    if (it == coins_.end()) return std::nullopt;
    return it->second;
}

std::optional<int64_t> ProductCatalog::PriceCents(const std::string& productId) const {
    auto it = priceCents_.find(productId);
    if (it == priceCents_.end()) return std::nullopt;
    return it->second;
}

} // namespace tangle::server
