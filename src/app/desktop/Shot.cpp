/*
 * Loads one level into an offscreen app, advances the engine in fixed steps and turns the rendered
 * frame into pixels or a PNG. TakeShot runs the whole path: it opens a HeadlessSession, feeds it
 * the taps, lets the requested seconds pass and then takes the picture. Open must have succeeded
 * before Picture is called, because app_ is dereferenced there unchecked.
 */
#include "app/desktop/Shot.h"

#include <stb/stb_image_write.h>

#include "app/GameplayScene.h"
#include "app/LevelChoice.h"
#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "game/save/Progress.h"
#include "host/draw/UiDraw.h"
#include "host/engine/Engine.h"
#include "host/sdl/SdlApp.h"
#include "host/sdl/SdlFontMetrics.h"
#include "host/ui/UiSystem.h"

namespace tangle::desktop {

namespace {

constexpr float Step = 1.f / 60.f;

} // namespace

void AttachInterface(host::Engine& engine, host::sdl::SdlApp& app) {
    host::ui::UiSystem::Of(engine).SetFontMetrics(
        std::make_shared<host::sdl::SdlFontMetrics>(app.text()));
    app.SetInterfaceDrawer(host::draw::DrawInterface);
}

std::filesystem::path DefaultAssetRoot() {
    std::error_code ec;
    // This link exists on Linux; elsewhere the read fails, ec is set and the built-in default is
    // returned.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two parents up: a binary at /x/bin/game looks for /x/assets, which counts only if it
        // holds Fonts.
        auto beside = exe.parent_path().parent_path() / "assets";
        if (std::filesystem::exists(beside / "Fonts", ec)) return beside;
    }
    return TANGLE_DEFAULT_ASSET_DIR;
}

bool HeadlessSession::Open(const DesktopOptions& o, std::string& error, bool& badInput) {
    badInput = false;
    const int index = o.levelIndex.value_or(0);
    auto chosen = ChooseLevel(o.levelFile, index, error);
    // An empty text means that every tap is on the board. This reads chosen, so it must come
    // before its levels are moved out below.
    if (chosen)
        error = sim::FindTapOffBoard(o.taps, chosen->level.gridSize.x, chosen->level.gridSize.y);
    if (!chosen || !error.empty()) {
        badInput = true;
        return false;
    }
    SceneOptions scene;
    scene.levels = std::move(chosen->levels);
    scene.onlineStartup = false; // a picture of the level screen, not of the start-up
    engine_.SetAssetRoot(DefaultAssetRoot());
    app_ = host::sdl::SdlApp::OpenOffscreen(engine_, o.width, o.height, &error);
    // badInput stays false here, which lets the caller tell a display failure from a bad level or
    // tap.
    if (!app_) return false;
    AttachInterface(engine_, *app_);
    RegisterScenes(engine_, std::move(scene));
    sim::LevelDriver::FixToolRandom();
    Progress& progress = Progress::Of(engine_);
    // Stored before the launch, so the application starts with this level and balance already in
    // place.
    progress.StoreLevel(index);
    // Tests whether the option was given, not its value, so 0 coins is stored too.
    if (o.coins) progress.StoreCoins(*o.coins);
    LaunchApplication(engine_);
    driver_.WaitUntilBuilt();
    Run(0.5f);
    if (o.pressStart) driver_.PressStart();
    return true;
}

bool HeadlessSession::Tap(CellTap t) {
    const int appliedBefore = driver_.Tally().tapsApplied;
    // The driver's true is not enough by itself: the tally must also rise, say from 3 to 4.
    return driver_.Tap(t) && driver_.Tally().tapsApplied > appliedBefore;
}

void HeadlessSession::Run(float seconds) {
    engine_.RunFor(seconds, Step);
}

std::optional<ShotPicture> HeadlessSession::Picture(std::string& error) {
    app_->Render();
    host::sdl::SdlApp::Pixels pixels;
    if (!app_->ReadPixels(pixels, &error)) return std::nullopt;
    ShotPicture picture;
    picture.width = pixels.width;
    picture.height = pixels.height;
    picture.rgba = std::move(pixels.rgba);
    picture.drawn = app_->lastFrame();
    return picture;
}

std::optional<ShotPicture> TakeShot(const DesktopOptions& o, std::string& error, bool& badInput) {
    HeadlessSession session;
    if (!session.Open(o, error, badInput)) return std::nullopt;
    // The first tap the driver fails ends the tapping, but a picture is still taken.
    for (CellTap t : o.taps)
        if (!session.driver().Tap(t)) break;
    session.Run(o.seconds);
    auto picture = session.Picture(error);
    if (picture) picture->play = session.driver().Result();
    return picture;
}

bool WritePng(const ShotPicture& p, const std::filesystem::path& file, std::string& error) {
    // Four bytes a pixel with no row padding: a 540-wide picture has a stride of 2160.
    if (!stbi_write_png(file.string().c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace tangle::desktop
