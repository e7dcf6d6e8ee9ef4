// Pictures of the game without a display: the level screen of a level, played on the virtual
// clock (start pressed, taps applied), drawn by the software renderer into memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/DesktopOptions.h"
#include "host/draw/DrawList.h"
#include "host/engine/Engine.h"
#include "host/sdl/SdlApp.h"

namespace tangle::desktop {

struct ShotPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom
    host::draw::DrawList drawn;     // what was drawn, for inspection
    int tapsRefused = 0;
};

// The level screen of one level on the virtual clock, drawn offscreen on demand.
class HeadlessSession {
  public:
    // Builds the level screen of the options' level and presses start unless told not to.
    bool Open(const DesktopOptions& options, std::string& error, bool& badInput);
    // Taps the roll at a cell; false when there is none.
    bool Tap(CellTap cell);
    void Run(float seconds);
    host::Engine& engine() { return engine_; }
    host::sdl::SdlApp& app() { return *app_; }

  private:
    host::Engine engine_;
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
