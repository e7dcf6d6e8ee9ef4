#include "server/admin/AdminCommands.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "server/domain/GiftCodes.h"
#include "server/domain/IsoTime.h"

namespace tangle::server {

const char* const AdminUsage =
    "  codes add CODE 'REWARD_JSON' [--max-uses N] [--expires ISO]\n"
    "                        add a gift code; REWARD_JSON is the reward payload (an object or\n"
    "                        array, e.g. '{\"coins\":500,\"shuffle\":2}'); --max-uses limits the\n"
    "                        redemptions over all players (default unlimited); --expires is\n"
    "                        a UTC date or time (2027-01-31 or 2027-01-31T12:00:00Z)\n"
    "  codes list            list gift codes: code, uses, max uses, expiry, reward\n"
    "  players list          list players: id, subject, display name, terms, created, last "
    "sign-in\n"
    "  orders list           list orders: order no, player, product, status, store order, "
    "created\n";

namespace {

std::string Time(int64_t t) {
    return t > 0 ? IsoTime(t) : "-";
}

int AddCode(const std::vector<std::string>& args, Store& store, int64_t now, std::ostream& out,
            std::ostream& err) {
    if (args.size() < 4) {
        err << "usage: codes add CODE 'REWARD_JSON' [--max-uses N] [--expires ISO]\n";
        return 2;
    }
    CodeRecord code;
    code.code = NormalizeGiftCode(args[2]);
    code.createdAt = now;
    if (code.code.empty()) {
        err << "the code must not be empty\n";
        return 2;
    }
    if (std::string problem = GiftCodeProblem(code.code); !problem.empty()) {
        err << "the code is " << problem << "\n";
        return 2;
    }
    auto reward = nlohmann::json::parse(args[3], nullptr, false);
    if (reward.is_discarded() || !(reward.is_object() || reward.is_array())) {
        err << "REWARD_JSON must be a JSON object or array\n";
        return 2;
    }
    code.rewardJson = reward.dump();
    for (size_t i = 4; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size()) {
            err << option << " needs a value\n";
            return 2;
        }
        const std::string& value = args[++i];
        if (option == "--max-uses") {
            auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), code.maxUses);
            if (ec != std::errc() || end != value.data() + value.size() || code.maxUses <= 0) {
                err << "--max-uses must be a positive whole number\n";
                return 2;
            }
        } else if (option == "--expires") {
            if (!ParseIsoTime(value, code.expiresAt)) {
                err << "--expires must look like 2027-01-31 or 2027-01-31T12:00:00Z\n";
                return 2;
            }
        } else {
            err << "unknown option " << option << "\n";
            return 2;
        }
    }
    if (!store.AddCode(code)) {
        err << "code " << code.code << " exists already\n";
        return 1;
    }
    out << "added " << code.code << "\n";
    return 0;
}

} // namespace

bool IsAdminCommand(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "codes" || args[0] == "players" || args[0] == "orders");
}

int RunAdminCommand(const std::vector<std::string>& args, Store& store, int64_t now,
                    std::ostream& out, std::ostream& err) {
    std::string command = args.size() >= 2 ? args[0] + " " + args[1] : "";
    if (command == "codes add") return AddCode(args, store, now, out, err);
    if (args.size() == 2 && command == "codes list") {
        for (const auto& c : store.Codes()) {
            out << c.code << "\t" << c.uses << "\t"
                << (c.maxUses > 0 ? std::to_string(c.maxUses) : "-") << "\t" << Time(c.expiresAt)
                << "\t" << c.rewardJson << "\n";
        }
        return 0;
    }
    if (args.size() == 2 && command == "players list") {
        for (const auto& p : store.Players()) {
            out << p.id << "\t" << p.subject << "\t" << p.displayName << "\t"
                << (p.acceptedTerms ? "accepted" : "not-accepted") << "\t" << Time(p.createdAt)
                << "\t" << Time(p.lastSignInAt) << "\n";
        }
        return 0;
    }
    if (args.size() == 2 && command == "orders list") {
        for (const auto& o : store.Orders()) {
            out << o.orderNo << "\t" << o.playerId << "\t" << o.productId << "\t" << o.status
                << "\t" << (o.storeOrderId.empty() ? "-" : o.storeOrderId) << "\t"
                << Time(o.createdAt) << "\n";
        }
        return 0;
    }
    err << "unknown command; the admin commands are:\n" << AdminUsage;
    return 2;
}

} // namespace tangle::server
