// The command line of tangle-game: "play" opens the window, "shot" renders a picture with no
// display. Parsing never exits; a bad command line comes back as an error text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/CellTap.h"
#include "base/cli/CommandLine.h"

namespace tangle::desktop {

struct DesktopOptions {
    std::string command; // "play" or "shot"
    std::optional<std::string> dataDir;
    std::optional<std::string> stateFile; // play: where to keep a JSON picture of the state
    bool offline = false;                 // play: no embedded server, so no sign-in
    // play: the local game server's folder and the accounts it signs in; the data folder's
    // by default. Two data folders given one are two devices of the same players.
    std::optional<std::string> serverDir;
    int width = 540, height = 960;
    bool verbose = false; // information lines on standard error too
    bool dev = false;     // play: the developer keys answer
    // shot only
    std::string out;
    std::optional<std::string> levelFile;
    std::optional<int> levelIndex;
    std::vector<CellTap> taps;
    std::optional<int> coins;
    float seconds = 1.0f;
    bool pressStart = true;
    bool help = false;
};

struct DesktopParse {
    DesktopOptions options;
    std::string error;
};

// The declared command line, reading into `into` (which must outlive it).
base::cli::CommandLine DesktopCommandLine(DesktopOptions& into);
DesktopParse ParseDesktopOptions(const std::vector<std::string>& args);

} // namespace tangle::desktop
