/*
 * Declares the tangle-sim command line and turns its arguments into a SimOptions. Each option
 * writes straight into the options object through a reference, so that object must outlive the
 * returned command line. Lists and fixed words go through small readers that return an empty
 * string on success or an error text, which ends up in ParseResult. Checks that need the level or
 * the full list of taps are left to the code that runs the options.
 */
#include "app/sim/SimOptions.h"

#include <limits>
#include <sstream>

#include "app/LevelChoice.h"
#include "base/cli/Values.h"

namespace tangle::sim {

namespace {

using base::cli::Expected;
using base::cli::ReadWhole;

// Upper limit for the stocked count of one tool; ReadItems uses it for both the range check and
// the error text.
constexpr int MaxItems = 9999;
constexpr const char* KnownTools = "known: shuffle, force_collect";

// Must accept exactly the names listed in KnownTools, which the error messages show. The code that
// stores item counts treats every accepted name except "shuffle" as force_collect, so a third tool
// needs a branch there too.
bool IsTool(const std::string& name) {
    return name == "shuffle" || name == "force_collect";
}

// Splits at commas and stores each count as it goes: "shuffle=1,force_collect=2" sets shuffleItems
// to 1 and forceCollectItems to 2. A repeated name keeps its last count, and an empty text changes
// nothing. Entries before a bad one have already been stored when the error returns, so options
// must not be used after an error.
std::string ReadItems(const std::string& text, SimOptions& options) {
    std::istringstream in(text);
    for (std::string entry; std::getline(in, entry, ',');) {
        const auto eq = entry.find('=');
        // Without an equals sign eq is npos and the whole entry becomes the name, so "shuffle"
        // passes the name check and fails below for its missing count.
        const std::string name = entry.substr(0, eq);
        if (!IsTool(name)) return "unknown item '" + name + "' (" + KnownTools + ")";
        auto count =
            eq == std::string::npos ? std::nullopt : ReadWhole(entry.substr(eq + 1), 0, MaxItems);
        if (!count)
            return Expected("NAME=COUNT with a count from 0 to " + std::to_string(MaxItems), entry);
        (name == "shuffle" ? options.shuffleItems : options.forceCollectItems) = int(*count);
    }
    return {};
}

// Reads one use, so "shuffle@3" appends {"shuffle", 3}. The number is only checked to be 1 or
// more, because the taps may come later on the command line; Prepare in the runner compares it
// with their number.
std::string ReadTool(const std::string& text, SimOptions& options) {
    const auto at = text.find('@');
    const std::string name = text.substr(0, at);
    if (!IsTool(name)) return "unknown tool '" + name + "' (" + KnownTools + ")";
    // The int maximum as upper bound keeps the cast below from losing anything.
    auto k = at == std::string::npos
                 ? std::nullopt
                 : ReadWhole(text.substr(at + 1), 1, std::numeric_limits<int>::max());
    if (!k) return Expected("NAME@K with K a whole number of 1 or more", text);
    options.tools.push_back({name, int(*k)});
    return {};
}

} // namespace

// The lambdas capture o by reference and run during parsing, not here. Calling this function reads
// no arguments; it only declares the options.
base::cli::CommandLine SimCommandLine(SimOptions& o) {
    base::cli::CommandLine line(
        "tangle-sim", "Plays one level headless on the virtual clock and prints one JSON line: "
                      "outcome (won, lost or playing), taps_applied, taps_refused, coins, "
                      "rolls_left, frames.");
    base::cli::OptionSet& set = line.Options();
    set.Text("--level", "FILE", o.levelFile, "play this level file");
    set.Number("--level-index", "N", o.levelIndex, 0, MaxLevelIndex,
               "the shipped level N; with --level, the index FILE is played as, which sets the "
               "number of containers");
    set.Custom(
           "--taps", "LIST", [&o](const std::string& v) { return ReadCellTaps(v, o.taps); },
           CellTapsHelp)
        .Repeatable();
    set.Number("--coins", "N", o.coins, 0, MaxStartCoins,
               "the coin balance to start with (default 100)");
    set.Custom(
        "--items", "LIST", [&o](const std::string& v) { return ReadItems(v, o); },
        "stocked tool items, e.g. shuffle=1,force_collect=2");
    // Each occurrence adds one entry to o.tools. Several uses with the same K are kept in the
    // order given, and the runner plays them in that order.
    set.Custom(
           "--tool", "NAME@K", [&o](const std::string& v) { return ReadTool(v, o); },
           "use tool shuffle or force_collect before the K-th tap (taps + 1: after the last)")
        .Repeatable();
    set.Flag("--revive", o.revive, "revive once after a loss");
    set.Flag("--startup", o.startup,
             "instead of a level, run the application's start against the embedded game server "
             "(started in-process, as tangle-game play does): one JSON line per loading step and "
             "per sign-in action, then a final line with scene, signed_in, user_id and "
             "display_name. Needs --data-dir; a second run with the same folder signs in "
             "silently");
    set.Text("--buy", "PRODUCT_ID", o.buy,
             "--startup: then buy the product through the store's purchase sheet and print the "
             "coin balance before and after and the order state as JSON");
    // The word is checked here because StoreAnswerNamed turns an unknown one into a plain
    // purchase. On a bad word the earlier value of storeAnswer stays.
    set.Custom(
        "--store-answer", "ANSWER",
        [&o](const std::string& v) -> std::string {
            if (v != "buy" && v != "cancel" && v != "pending" && v != "decline")
                return Expected("buy, cancel, pending or decline", v);
            o.storeAnswer = v;
            return {};
        },
        "--buy: how the purchase sheet is answered (default buy)");
    set.Text("--client-settings", "FILE", o.clientSettings,
             "--startup: reach the game server these client settings name (base URL, app id and "
             "secret, web client id, identity and store keys, as the embedded server writes "
             "them) instead of starting the embedded one");
    // Stays unset unless given, so a run can tell "settle nothing" from "decline". Only these two
    // words get through, which lets later code treat the choice as a yes or no.
    set.Custom(
        "--settle-pending", "HOW",
        [&o](const std::string& v) -> std::string {
            if (v != "approve" && v != "decline") return Expected("approve or decline", v);
            o.settlePending = v;
            return {};
        },
        "--startup: after the start (and --buy), the store completes (approve) or declines its "
        "pending purchases while the game runs");
    set.Text("--server-dir", "DIR", o.serverDir,
             "--startup: where the embedded server keeps its files and the sign-in its "
             "accounts (default: the data folder); two data folders with one server folder are "
             "two devices of the same players");
    set.Flag("--spin", o.spin,
             "--startup: then open the lucky wheel and press the spin it offers (free, or paid "
             "during the cooldown); prints the prize and the progress");
    set.Text("--redeem", "CODE", o.redeem,
             "--startup: then type CODE on the gift-code screen and claim it; prints whether it "
             "was granted, the message shown and the progress");
    set.Flag("--sync", o.sync,
             "--startup: last, save the progress to the cloud now and wait for the upload; "
             "prints the progress (a later start on another data folder with the same account "
             "merges it)");
    set.Text("--data-dir", "DIR", o.dataDir,
             "--startup: the user data folder (preferences, local accounts, server files)");
    set.Text("--account", "NAME", o.account,
             "--startup: the account to pick or add in the account chooser (default: the first "
             "one, else \"Player\")");
    // The order of output lines and the exit statuses promised here are a contract for scripts;
    // change this text together with the code that prints them.
    line.SetEpilogue(
        "--startup ends with a line holding coins, cached_orders, cached_purchases and "
        "store_purchases; --spin, --redeem and --sync each print one line before it, in that "
        "order, with ok, the action's own fields and state (level, coins, items, sound, "
        "last_spin_time, free_spin, countdown), and a failed action exits with status 1.\n"
        "Bad input exits with status 2 and a message on standard error; a start that does not "
        "reach the game exits with status 1.\n"
        "For crash tests, TANGLE_SIM_KILL_AT=STEP makes --startup --buy kill itself (SIGKILL) "
        "at one step of the purchase: after_launch, after_store_answer, after_cache, "
        "during_submit, after_server_grant or during_reward.\n");
    return line;
}

// The options live in result, which outlasts the temporary command line that writes into them. On
// an error they may be partly filled, so callers should look at error before using them.
ParseResult ParseSimOptions(const std::vector<std::string>& args) {
    ParseResult result;
    base::cli::ParsedLine parsed = SimCommandLine(result.options).Parse(args);
    result.options.help = parsed.help;
    result.error = parsed.error;
    return result;
}

} // namespace tangle::sim
