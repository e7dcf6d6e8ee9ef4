/*
 * Runs the operator commands against the store. One table, AdminCommands, pairs a noun and a verb
 * with a handler, and the dispatcher, the usage text and the IsAdminCommand test all work from it.
 * RunAdminCommand matches the first two words and passes the whole argument list on, so a
 * handler's own arguments start at args[2]. Results go to out; prompts and complaints go to err.
 * The return value is 0 for success, 2 for wrong or rejected input, and 1 when the name or code
 * exists already or no password can be read.
 */
#include "server/admin/AdminCommands.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <termios.h>
#include <unistd.h>

#include "server/admin/Printable.h"
#include "server/console/OperatorName.h"
#include "server/console/PasswordHash.h"
#include "server/domain/GiftCodes.h"
#include "server/domain/IsoTime.h"
#include "server/domain/LevelEvents.h"
#include "wire/GiftCodeReward.h"
#include "wire/RewardPayload.h"

namespace tangle::server {

namespace {

// Zero and negative times count as not set, as for a code without an expiry.
std::string Time(int64_t t) {
    return t > 0 ? IsoTime(t) : "-";
}

int AddCode(const std::vector<std::string>& args, Store& store, int64_t now, std::ostream& out,
            std::ostream& err) {
    if (args.size() < 4) {
        err << "usage: codes add CODE 'REWARD_JSON' [--max-uses N] [--expires ISO]\n";
        return 2;
    }
    // The last two fields are maxUses and expires. They stay text until NewGiftCode judges them,
    // and empty means that the option was not given.
    GiftCodeRequest request{args[2], args[3], "", ""};
    // Options come in pairs. With --max-uses at i = 4, the ++i in the body takes args[5] and the
    // loop goes on at 6. If an option is repeated, the last value wins.
    for (size_t i = 4; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option != "--max-uses" && option != "--expires") {
            err << "unknown option " << option << "\n";
            return 2;
        }
        if (i + 1 >= args.size()) {
            err << option << " needs a value\n";
            return 2;
        }
        // Refused here because an empty value would look the same as an option that was left out.
        if (args[i + 1].empty()) {
            err << option << " needs a value\n";
            return 2;
        }
        (option == "--max-uses" ? request.maxUses : request.expires) = args[++i];
    }
    GiftCodeRefusal refusal;
    auto code = NewGiftCode(request, now, &refusal);
    if (!code) {
        // Indexed by refusal.field, so this order has to follow the field numbers that NewGiftCode
        // reports.
        const char* names[] = {"the code", "REWARD_JSON", "--max-uses", "--expires"};
        err << names[refusal.field] << " " << refusal.message << "\n";
        return 2;
    }
    if (!store.AddCode(*code)) {
        err << "code " << code->code << " exists already\n";
        return 1;
    }
    out << "added " << code->code << "\n";
    return 0;
}

// The unnamed parameters are there because the handlers share one signature in the command table.
// A dash stands for no limit or no expiry.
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
    // Parsing without exceptions lets a damaged reward show up as a note in its row while the
    // listing goes on. RewardPayloadProblem is asked only about text that did parse.
    Bus::Json bonus = Bus::Json::parse(grant->rewardJson, nullptr, false);
    std::string problem = bonus.is_discarded() ? "not JSON" : Bus::RewardPayloadProblem(bonus);
    return grant->rewardJson + (problem.empty() ? "" : " (not granted: " + problem + ")");
}

int ListOrders(const std::vector<std::string>&, Store& store, int64_t, std::ostream& out,
               std::ostream&) {
    for (const auto& o : store.Orders()) {
        // GrantedBonus asks the store for each order's grant, so the listing costs one more lookup
        // per row.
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
    // Two shapes are accepted: no arguments, which keeps csv, or exactly --format and a value.
    // Three words, as in levels export json, end in the usage message.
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

// The password from a file (its first line), else typed at the terminal without echo, else
// the first line of standard input.
bool ReadPassword(const std::vector<std::string>& args, std::string& password, std::ostream& err) {
    // AddOperator has already checked the shape, so five arguments mean that a file was named. An
    // empty file fails at getline; an empty first line is left to PasswordProblem.
    if (args.size() == 5 && args[3] == "--password-file") {
        std::ifstream in(args[4], std::ios::binary);
        if (!in || !std::getline(in, password)) {
            err << "cannot read a password from " << args[4] << "\n";
            return false;
        }
    } else {
        bool terminal = isatty(STDIN_FILENO) != 0;
        termios saved{};
        if (terminal) {
            err << "password for " << Printable(args[2]) << ": " << std::flush;
            tcgetattr(STDIN_FILENO, &saved);
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
        // The outcome is kept and judged after the terminal is restored, since returning straight
        // away on end of input would leave the shell without echo.
        bool read = bool(std::getline(std::cin, password));
        if (terminal) {
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            err << "\n";
        }
        if (!read) {
            err << "no password given (type it, or use --password-file FILE)\n";
            return false;
        }
    }
    // getline keeps a carriage return, so a file with Windows line ends would add a character to
    // the password. The empty check is needed because back() on an empty string is undefined.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return true;
}

int AddOperator(const std::vector<std::string>& args, Store& store, int64_t now, std::ostream& out,
                std::ostream& err) {
    if ((args.size() != 3 && args.size() != 5) ||
        (args.size() == 5 && args[3] != "--password-file")) {
        err << "usage: operators add NAME [--password-file FILE]\n";
        return 2;
    }
    const std::string& name = args[2];
    if (std::string problem = OperatorNameProblem(name); !problem.empty()) {
        err << "the operator name " << problem << "\n";
        return 2;
    }
    // Checked before the password is asked for, so that nobody types one for a name that is taken.
    if (store.FindOperator(name)) {
        err << "operator " << name << " exists already\n";
        return 1;
    }
    std::string password;
    if (!ReadPassword(args, password, err)) return 1;
    if (std::string problem = PasswordProblem(password); !problem.empty()) {
        err << problem << "\n";
        return 2;
    }
    // The store's answer is the final one: the name may have been added while the password was
    // being typed.
    if (!store.AddOperator(OperatorRecord{name, HashPassword(password), now})) {
        err << "operator " << name << " exists already\n";
        return 1;
    }
    // Written only after the operator was added, and under the new operator's own name, since this
    // command has no signed-in operator to name.
    store.AddAudit(AuditRecord{now, name, "operator_added", "by the operators add command"});
    out << "added operator " << name << "\n";
    return 0;
}

int ListAudit(const std::vector<std::string>&, Store& store, int64_t, std::ostream& out,
              std::ostream&) {
    for (const auto& r : store.AuditRecords()) {
        out << Time(r.at) << "\t" << Printable(r.operatorName) << "\t" << Printable(r.action)
            << "\t" << (r.detail.empty() ? "-" : Printable(r.detail)) << "\n";
    }
    return 0;
}

} // namespace

// Built on the first call and kept, so the reference stays valid. The order of the rows is also
// the order in the usage text. An empty arguments string is a rule as well as text:
// RunAdminCommand then refuses extra words.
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
        {"operators", "add", "NAME [--password-file FILE]",
         "add a console operator; the password (12 characters or more) is typed at the "
         "terminal, or read from standard input or the first line of FILE, and stored as a "
         "salted scrypt hash",
         AddOperator},
        {"audit", "list", "",
         "list what console operators did, oldest first: time, operator, action (sign_in, "
         "sign_in_failed, sign_out, code_created, code_disabled, operator_added, …), detail",
         ListAudit},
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
        // A head of up to 22 characters leaves at least two spaces before the description. The
        // head of codes list is 12 long and gets 12 spaces; that of codes add is too long, so its
        // description starts on the next line.
        if (column + 2 > kColumn) {
            usage += "\n";
            column = 0;
        }
        // The description, wrapped at word boundaries into its column.
        std::string text = command.summary;
        size_t at = 0;
        while (at < text.size()) {
            usage += std::string(kColumn - column, ' ');
            // A line holds 96 - 24 = 72 characters of description. The search for a space includes
            // position end itself, so a word that stops exactly at the limit stays. A longer word
            // is cut there, so each round moves forward.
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

// Looks at the first word alone, so codes with a wrong verb still counts as an admin command and
// gets RunAdminCommand's message.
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
        // Collected during the search; it is complete when the loop ends without a match, the only
        // case that uses it.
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
    // Quotes at most two words, so codes remove ABC is reported as 'codes remove'.
    for (size_t i = 0; i < args.size() && i < 2; ++i)
        given += (i ? " " : "") + args[i];
    err << "unknown command '" << given << "'; the admin commands are " << known << "\n";
    return 2;
}

} // namespace tangle::server
