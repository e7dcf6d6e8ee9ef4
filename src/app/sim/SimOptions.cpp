#include "app/sim/SimOptions.h"

#include <charconv>
#include <sstream>

namespace tangle::sim {

namespace {

std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::string ParseTaps(const std::string& text, std::vector<CellTap>& taps) {
    std::istringstream in(text);
    std::string cell;
    while (in >> cell) {
        auto comma = cell.find(',');
        std::optional<int> x, y;
        if (comma != std::string::npos) {
            x = ParseInt(cell.substr(0, comma));
            y = ParseInt(cell.substr(comma + 1));
        }
        if (!x || !y) return "bad tap \"" + cell + "\": expected x,y with whole numbers";
        taps.push_back({*x, *y});
    }
    return {};
}

std::string ParseItems(const std::string& text, SimOptions& options) {
    std::istringstream in(text);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        auto eq = entry.find('=');
        std::string name = entry.substr(0, eq);
        std::optional<int> count =
            eq == std::string::npos ? std::nullopt : ParseInt(entry.substr(eq + 1));
        if (!count || *count < 0)
            return "bad item \"" + entry + "\": expected NAME=COUNT with a count of 0 or more";
        if (name == "shuffle")
            options.shuffleItems = *count;
        else if (name == "force_collect")
            options.forceCollectItems = *count;
        else
            return "unknown item \"" + name + "\" (known: shuffle, force_collect)";
    }
    return {};
}

std::string ParseTool(const std::string& text, SimOptions& options) {
    auto at = text.find('@');
    std::string name = text.substr(0, at);
    std::optional<int> k = at == std::string::npos ? std::nullopt : ParseInt(text.substr(at + 1));
    if (name != "shuffle" && name != "force_collect")
        return "unknown tool \"" + name + "\" (known: shuffle, force_collect)";
    if (!k || *k < 1) return "bad tool use \"" + text + "\": expected NAME@K with K of 1 or more";
    options.tools.push_back({name, *k});
    return {};
}

} // namespace

std::string SimUsage() {
    return "Usage: tangle-sim [--level FILE] [--level-index N] [--taps \"x,y x,y ...\"]\n"
           "                  [--coins N] [--items shuffle=N,force_collect=N]\n"
           "                  [--tool NAME@K]... [--revive] [--help]\n"
           "\n"
           "Plays one level headless on the virtual clock and prints one JSON line:\n"
           "outcome (won, lost or playing), taps_applied, taps_refused, coins, rolls_left,\n"
           "frames.\n"
           "\n"
           "  --level FILE      play this level file\n"
           "  --level-index N   the shipped level N; with --level, the index FILE is played\n"
           "                    as (it sets the number of containers); default 0\n"
           "  --taps LIST       cells to tap, in order; each waits until the board is quiet\n"
           "  --coins N         the coin balance to start with (default 100)\n"
           "  --items LIST      stocked tool items, e.g. shuffle=1,force_collect=2\n"
           "  --tool NAME@K     use tool shuffle or force_collect before the K-th tap\n"
           "  --revive          revive once after a loss\n"
           "\n"
           "Bad input exits with status 2 and a message on standard error.\n";
}

ParseResult ParseSimOptions(const std::vector<std::string>& args) {
    ParseResult result;
    SimOptions& o = result.options;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--revive") {
            o.revive = true;
        } else if (arg == "--level" || arg == "--level-index" || arg == "--taps" ||
                   arg == "--coins" || arg == "--items" || arg == "--tool") {
            const std::string* v = value();
            if (!v) return fail("option " + arg + " needs a value");
            std::string problem;
            if (arg == "--level") {
                o.levelFile = *v;
            } else if (arg == "--level-index") {
                auto n = ParseInt(*v);
                if (!n || *n < 0) return fail("bad level index \"" + *v + "\"");
                o.levelIndex = *n;
            } else if (arg == "--coins") {
                auto n = ParseInt(*v);
                if (!n) return fail("bad coin count \"" + *v + "\"");
                o.coins = *n;
            } else if (arg == "--taps") {
                problem = ParseTaps(*v, o.taps);
            } else if (arg == "--items") {
                problem = ParseItems(*v, o);
            } else {
                problem = ParseTool(*v, o);
            }
            if (!problem.empty()) return fail(problem);
        } else {
            return fail("unknown option \"" + arg + "\"");
        }
    }
    return result;
}

} // namespace tangle::sim
