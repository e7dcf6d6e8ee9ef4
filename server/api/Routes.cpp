/*
 * Keeps the API's routes as constant data and prints the help text from that same table, so the
 * help cannot list other routes than the table holds. An access level is only recorded here, next
 * to the function pointer it applies to.
 */
#include "server/api/Routes.h"

#include "server/api/Endpoints.h"

namespace tangle::server {

const std::vector<Route>& ApiRoutes() {
    using namespace endpoints;
    // Built on the first call, which C++ makes safe between threads, and kept until the program
    // ends, so callers may hold on to the reference.
    static const std::vector<Route> routes = {
        {"GET", "/health", Access::Open, &Health,
         "whether the server and its database answer (503 when the database does not)"},
        {"POST", "/api/v1/auth/google", Access::Signed, &AuthGoogle,
         "sign in with an ID token; answers a bearer token"},
        {"GET", "/api/v1/legal/login-bundle", Access::Signed, &LoginLegalBundle,
         "the legal documents shown before sign-in (?locale=)"},
        {"POST", "/api/v1/recharge/create", Access::Player, &RechargeCreate,
         "create an order for a product"},
        {"POST", "/api/v1/recharge/submit", Access::Player, &RechargeSubmit,
         "settle an order with a purchase token"},
        {"POST", "/api/v1/recharge/recover", Access::Player, &RechargeRecover,
         "settle a purchase whose order is unknown or lost"},
        {"GET", "/api/v1/recharge/query", Access::Player, &RechargeQuery,
         "an order's state (?order_no=)"},
        {"POST", "/api/v1/gamedata/save", Access::Player, &GameDataSave,
         "store the player's cloud save under a key"},
        {"GET", "/api/v1/gamedata/load", Access::Player, &GameDataLoad,
         "the player's cloud save of a key (?key=)"},
        {"POST", "/api/v1/redeem", Access::Player, &Redeem, "redeem a gift code"},
        {"POST", "/api/v1/events", Access::Player, &LevelEventsPost,
         "store a batch of level events (each once by its id)"},
    };
    return routes;
}

std::string RouteUsage() {
    // Indexed by the numeric value of Access, so the order must follow the enum's. The names are
    // padded to six characters to keep the summaries aligned.
    static const char* const kAccess[] = {"open  ", "signed", "player"};
    std::string text;
    for (const Route& route : ApiRoutes()) {
        std::string head = std::string("  ") + route.method + " " + route.path;
        // Pads to 34 columns but leaves at least one space: "  GET /health" grows from 13 to 34
        // characters, while a head of 40 would become 41.
        head.resize(std::max<size_t>(head.size() + 1, 34), ' ');
        text += head + kAccess[static_cast<int>(route.access)] + "  " + route.summary + "\n";
    }
    return text;
}

} // namespace tangle::server
