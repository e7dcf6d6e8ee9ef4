// The coins the server gave an account, as the game grants them: for each purchase the shop's
// coins for the product and its bonus's coins, for each redeemed gift code its reward's coins.
#pragma once

#include <cstdint>
#include <optional>

#include "server/domain/ProductCatalog.h"
#include "server/store/Store.h"

namespace tangle::server {

// nullopt when the shop's coins of a product the account bought are not known (the products
// file gives none): then the account's coins have no bound.
std::optional<int64_t> GrantedCoins(const AccountHistory& history, const ProductCatalog& products);

} // namespace tangle::server
