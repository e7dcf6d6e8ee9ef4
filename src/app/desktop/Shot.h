// Pictures of the game without a display: the level screen of a level, played on the virtual
// clock as tangle-sim plays it (start pressed, each tap once the board is quiet), drawn by the
// software renderer into memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/DesktopOptions.h"
#include "app/sim/LevelDriver.h"
#include "host/draw/DrawList.h"
#include "host/engine/Engine.h"
#include "host/sdl/SdlApp.h"

namespace tangle::desktop {

struct ShotPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom
    host::draw::DrawList drawn;     // what was drawn, for inspection
    sim::PlayResult play;           // how the taps went, and the outcome when drawn
};

// The level screen of one level on the virtual clock, drawn offscreen on demand.
class HeadlessSession {
  public:
    // Builds the level screen of the options' level and presses start unless told not to. A
    // level that cannot be read or a tap off its board is bad input.
    bool Open(const DesktopOptions& options, std::string& error, bool& badInput);
    // Once the board is quiet, taps the roll at a cell; true when the game took the tap.
    bool Tap(CellTap cell);
    void Run(float seconds);
    // Draws the current state and reads the picture back; nullopt with a message in `error`.
    std::optional<ShotPicture> Picture(std::string& error);
    host::Engine& engine() { return engine_; }
    host::sdl::SdlApp& app() { return *app_; }
    sim::LevelDriver& driver() { return driver_; }

  private:
    host::Engine engine_;
    sim::LevelDriver driver_{engine_};
    std::unique_ptr<host::sdl::SdlApp> app_;
};

// Plays and draws as the options say; nullopt with a message in `error` on bad input
// (`badInput` true) or a failure to draw.
std::optional<ShotPicture> TakeShot(const DesktopOptions& options, std::string& error,
                                    bool& badInput);
bool WritePng(const ShotPicture& picture, const std::filesystem::path& file, std::string& error);
// Draws the interface tree on top of the world, with the font's real metrics.
void AttachInterface(host::Engine& engine, host::sdl::SdlApp& app);
// The assets beside the binary (build/<preset>/bin/../assets), else the build's default.
std::filesystem::path DefaultAssetRoot();

} // namespace tangle::desktop
