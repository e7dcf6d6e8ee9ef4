// The console's pages, each the body of one page from the store's figures: what a signed-in
// operator sees. Each returns markup in which everything read from the store is escaped.
#pragma once

#include <cstdint>
#include <string>

#include "server/console/LevelDesign.h"
#include "server/domain/ProductCatalog.h"
#include "server/http/HttpMessage.h"
#include "server/store/Store.h"

namespace tangle::server {

struct PageContext {
    Store& store;
    const ProductCatalog* products; // prices for revenue; may be null
    const LevelDesign& design;
    int64_t now;
    std::string csrfToken;
    std::string notice; // a line shown above the page (a form's outcome), text
};

std::string OverviewPage(const PageContext& context);
std::string PlayersPage(const PageContext& context, const HttpRequest& request);
// "" when there is no such player.
std::string PlayerPage(const PageContext& context, const std::string& playerId);
std::string OrdersPage(const PageContext& context, const HttpRequest& request);
std::string OrderPage(const PageContext& context, const std::string& orderNo);
std::string CodesPage(const PageContext& context);
std::string CodePage(const PageContext& context, const std::string& code);
std::string LevelsPage(const PageContext& context);
std::string AuditPage(const PageContext& context);

} // namespace tangle::server
