#include "server/admin/AdminCommands.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "server/admin/Printable.h"
#include "server/domain/GiftCodes.h"
#include "server/domain/IsoTime.h"
#include "server/domain/LevelEvents.h"
#include "wire/GiftCodeReward.h"
#include "wire/RewardPayload.h"

namespace tangle::server {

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
    // The game reads a code's payload by the gift-code screen's rules: a code it would grant
    // nothing for would only be used up.
    if (std::string problem = Bus::GiftCodeRewardProblem(Bus::Json::parse(args[3]));
        !problem.empty()) {
        err << "REWARD_JSON " << problem << "\n";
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

int ListCodes(const std::vector<std::string>&, Store& store, int64_t, std::ostream& out,
              std::ostream&) {
    for (const auto& c : store.Codes()) {
        out << Printable(c.code) << "\t" << c.uses << "\t"
            << (c.maxUses > 0 ? std::to_string(c.maxUses) : "-") << "\t" << Time(c.expiresAt)
            << "\t" << Printable(c.rewardJson) << "\n";
    }
    return 0;
}

int ListPlayers(const std::vector<std::string>&, Store& store, int64_t, std::ostream& out,
                std::ostream&) {
    for (const auto& p : store.Players()) {
        out << Printable(p.id) << "\t" << Printable(p.subject) << "\t" << Printable(p.displayName)
            << "\t" << (p.acceptedTerms ? "accepted" : "not-accepted") << "\t" << Time(p.createdAt)
            << "\t" << Time(p.lastSignInAt) << "\n";
    }
    return 0;
}

// The bonus a paid order was granted with, and why the game granted nothing for it when it
// could not ("-" for an order without a grant or without a bonus).
std::string GrantedBonus(Store& store, const OrderRecord& order) {
    auto grant = store.FindGrantByOrder(order.orderNo);
    if (!grant || grant->rewardJson.empty() || grant->rewardJson == "null") return "-";
    Bus::Json bonus = Bus::Json::parse(grant->rewardJson, nullptr, false);
    std::string problem = bonus.is_discarded() ? "not JSON" : Bus::RewardPayloadProblem(bonus);
    return grant->rewardJson + (problem.empty() ? "" : " (not granted: " + problem + ")");
}

int ListOrders(const std::vector<std::string>&, Store& store, int64_t, std::ostream& out,
               std::ostream&) {
    for (const auto& o : store.Orders()) {
        out << Printable(o.orderNo) << "\t" << Printable(o.playerId) << "\t"
            << Printable(o.productId) << "\t" << Printable(o.status) << "\t"
            << (o.storeOrderId.empty() ? "-" : Printable(o.storeOrderId)) << "\t"
            << Time(o.createdAt) << "\t" << Printable(GrantedBonus(store, o)) << "\n";
    }
    return 0;
}

int ExportLevels(const std::vector<std::string>& args, Store& store, int64_t, std::ostream& out,
                 std::ostream& err) {
    std::string format = "csv";
    if (args.size() == 4 && args[2] == "--format") format = args[3];
    if ((args.size() != 2 && args.size() != 4) || (args.size() == 4 && args[2] != "--format")) {
        err << "usage: levels export [--format csv|json]\n";
        return 2;
    }
    if (format != "csv" && format != "json") {
        err << "--format must be csv or json, not '" << Printable(format) << "'\n";
        return 2;
    }
    auto funnel = BuildLevelFunnel(store.LevelEventGroups());
    out << (format == "csv" ? LevelFunnelCsv(funnel) : LevelFunnelJson(funnel));
    return 0;
}

int ListFlagged(const std::vector<std::string>&, Store& store, int64_t, std::ostream& out,
                std::ostream&) {
    for (const auto& f : store.Flagged()) {
        out << Time(f.at) << "\t" << Printable(f.playerId) << "\t" << Printable(f.code) << "\t"
            << f.repeats << "\t" << Printable(f.summary) << "\n";
    }
    return 0;
}

} // namespace

const std::vector<AdminCommand>& AdminCommands() {
    static const std::vector<AdminCommand> commands{
        {"codes", "add", "CODE 'REWARD_JSON' [--max-uses N] [--expires ISO]",
         "add a gift code; REWARD_JSON is the reward payload (an object or array that grants "
         "coins, shuffle or force_collect, e.g. "
         "'{\"coins\":500,\"shuffle\":2}'); --max-uses limits the redemptions over all "
         "players (default unlimited); --expires is a UTC date or time (2027-01-31 or "
         "2027-01-31T12:00:00Z)",
         AddCode},
        {"codes", "list", "", "list gift codes: code, uses, max uses, expiry, reward", ListCodes},
        {"players", "list", "",
         "list players: id, subject, display name, terms, created, last sign-in", ListPlayers},
        {"orders", "list", "",
         "list orders: order no, player, product, status, store order, created, the granted "
         "bonus (and why the game could not grant it)",
         ListOrders},
        {"levels", "export", "[--format csv|json]",
         "how real players fared on each level that has events: level, starts, wins, fails, "
         "retries, skips, revives, quits, win_rate (wins over attempts won or failed), "
         "median_seconds and median_moves (of those attempts); CSV with a header line (the "
         "default) or a JSON array of objects with the same names, null where a level has no "
         "attempt; tangle-levels difficulty --calibrate reads either",
         ExportLevels},
        {"accounts", "flagged", "",
         "list the accounts whose cloud save was refused as impossible: when, player, the "
         "refusal's code, how many more refusals came within the hour, what was wrong",
         ListFlagged},
    };
    return commands;
}

std::string AdminUsage() {
    constexpr size_t kColumn = 24; // where the descriptions start
    constexpr size_t kWidth = 96;
    std::string usage;
    for (const auto& command : AdminCommands()) {
        std::string head = std::string("  ") + command.noun + " " + command.verb;
        if (*command.arguments) head += std::string(" ") + command.arguments;
        usage += head;
        size_t column = head.size();
        if (column + 2 > kColumn) {
            usage += "\n";
            column = 0;
        }
        // The description, wrapped at word boundaries into its column.
        std::string text = command.summary;
        size_t at = 0;
        while (at < text.size()) {
            usage += std::string(kColumn - column, ' ');
            size_t end = std::min(text.size(), at + (kWidth - kColumn));
            if (end < text.size()) {
                size_t space = text.rfind(' ', end);
                if (space != std::string::npos && space > at) end = space;
            }
            usage += text.substr(at, end - at) + "\n";
            at = text.find_first_not_of(' ', end);
            if (at == std::string::npos) break;
            column = 0;
        }
    }
    return usage;
}

bool IsAdminCommand(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    for (const auto& command : AdminCommands())
        if (args[0] == command.noun) return true;
    return false;
}

int RunAdminCommand(const std::vector<std::string>& args, Store& store, int64_t now,
                    std::ostream& out, std::ostream& err) {
    std::string known;
    for (const auto& command : AdminCommands()) {
        known += std::string(known.empty() ? "" : ", ") + command.noun + " " + command.verb;
        if (args.size() < 2 || args[0] != command.noun || args[1] != command.verb) continue;
        if (!*command.arguments && args.size() != 2) {
            err << command.noun << " " << command.verb << " takes no arguments, got '" << args[2]
                << "'\n";
            return 2;
        }
        return command.run(args, store, now, out, err);
    }
    std::string given;
    for (size_t i = 0; i < args.size() && i < 2; ++i)
        given += (i ? " " : "") + args[i];
    err << "unknown command '" << given << "'; the admin commands are " << known << "\n";
    return 2;
}

} // namespace tangle::server
