// The command line of tangle-game: "play" opens the window, "shot" renders a picture with no
// display. Parsing never exits; a bad command line comes back as an error text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tangle::desktop {

struct CellTap {
    int x = 0, y = 0;
};

struct DesktopOptions {
    std::string command; // "play" or "shot"
    std::optional<std::string> dataDir;
    std::optional<std::string> stateFile; // play: where to keep a JSON picture of the state
    int width = 540, height = 960;
    // shot only
    std::string out;
    std::optional<std::string> levelFile;
    std::optional<int> levelIndex;
    std::vector<CellTap> taps;
    float seconds = 1.0f;
    bool pressStart = true;
    bool help = false;
};

struct DesktopParse {
    DesktopOptions options;
    std::string error;
};

DesktopParse ParseDesktopOptions(const std::vector<std::string>& args);
std::string DesktopUsage();
// "x,y x,y …" into taps; false with a message when a pair does not read.
bool ParseTaps(const std::string& text, std::vector<CellTap>& taps, std::string& error);

} // namespace tangle::desktop
