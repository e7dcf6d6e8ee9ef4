// SimOptions: the command line of tangle-sim, the headless driver that plays one level with a
// list of taps and reports the outcome. Parsing never exits: a bad command line comes back as
// an error text for the caller to report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/CellTap.h"
#include "base/cli/CommandLine.h"

namespace tangle::sim {

struct ToolUse {
    std::string name;  // "shuffle" or "force_collect"
    int beforeTap = 1; // 1-based: used just before this tap (taps + 1: after the last one)
};

struct SimOptions {
    std::optional<std::string> levelFile;
    int levelIndex = 0;
    std::vector<CellTap> taps;
    std::optional<int> coins;
    int shuffleItems = 0;
    int forceCollectItems = 0;
    std::vector<ToolUse> tools;
    bool revive = false;
    bool help = false;
    // --startup: run the application's start instead of a level.
    bool startup = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> account;
    // --buy: after the start, buy this product through the store stand-in.
    std::optional<std::string> buy;
    std::string storeAnswer = "buy"; // buy, cancel, pending or decline
    // --client-settings: reach this game server instead of starting the embedded one.
    std::optional<std::string> clientSettings;
    // --server-dir: the embedded server's folder and the accounts, instead of the data folder.
    std::optional<std::string> serverDir;
    // --settle-pending: the store then completes ("approve") or declines its pending purchases.
    std::optional<std::string> settlePending;
    // After the start (and a purchase): spin the wheel, redeem a gift code, save to the cloud.
    bool spin = false;
    std::optional<std::string> redeem;
    bool sync = false;
};

struct ParseResult {
    SimOptions options;
    std::string error; // empty when the command line is good
};

// The declared command line, reading into `into` (which must outlive it).
base::cli::CommandLine SimCommandLine(SimOptions& into);
ParseResult ParseSimOptions(const std::vector<std::string>& args);

} // namespace tangle::sim
