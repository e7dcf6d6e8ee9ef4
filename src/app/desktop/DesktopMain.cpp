// tangle-game: the desktop program. "play" opens the window; "shot" renders a PNG headless.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/GameplayScene.h"
#include "app/Scenes.h"
#include "app/desktop/DesktopOptions.h"
#include "app/desktop/StateFile.h"
#include "game/board/BoardNames.h"
#include "game/board/LevelData.h"
#include "game/flow/GameManager.h"
#include "host/Engine.h"
#include "host/Log.h"
#include "host/Prefs.h"
#include "host/Screen.h"
#include "host/TapTarget.h"
#include "host/UserData.h"
#include "host/draw/UiDraw.h"
#include "host/sdl/SdlApp.h"
#include "host/sdl/SdlFontMetrics.h"
#include "host/sdl/SdlText.h"
#include "host/ui/Button.h"
#include "host/ui/UiSystem.h"

namespace tangle::desktop {

namespace {

constexpr int ExitBadInput = 2;
constexpr float Step = 1.f / 60.f;

// The assets beside the binary (build/<preset>/bin/../assets), else the build's default.
std::filesystem::path AssetRoot() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto beside = exe.parent_path().parent_path() / "assets";
        if (std::filesystem::exists(beside / "Fonts", ec)) return beside;
    }
    return TANGLE_DEFAULT_ASSET_DIR;
}

void Attach(host::Engine& engine, host::sdl::SdlApp& app) {
    host::ui::UiSystem::Of(engine).SetFontMetrics(
        std::make_shared<host::sdl::SdlFontMetrics>(app.text()));
    app.SetInterfaceDrawer(host::draw::DrawInterface);
}

int Play(const DesktopOptions& o) {
    host::Engine engine;
    engine.SetAssetRoot(AssetRoot());
    std::filesystem::path data =
        o.dataDir ? std::filesystem::path(*o.dataDir) : host::UserDataDirectory();
    std::string error;
    if (!host::UseUserStorage(engine, data, &error))
        std::cerr << "tangle: progress will not be kept this time: " << error << "\n";
    RegisterScenes(engine);
    host::sdl::WindowOptions window;
    window.width = o.width;
    window.height = o.height;
    auto app = host::sdl::SdlApp::OpenWindow(engine, window, &error);
    if (!app) {
        std::cerr << "tangle: " << error
                  << "\n(no display? \"./tangle shot --out FILE.png\" renders without one)\n";
        return 1;
    }
    Attach(engine, *app);
    LaunchApplication(engine);
    if (o.stateFile) {
        app->SetAfterFrame([&engine, file = *o.stateFile](long long frame) {
            if (frame % 10 == 0)
                WriteStateFile(engine, file, host::Screen::width(), host::Screen::height());
        });
    }
    app->Run();
    host::PlayerPrefs::Save();
    return 0;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void ClickButton(host::Engine& engine, const char* name) {
    if (auto* g = engine.Find(name))
        if (auto* b = g->GetComponent<host::ui::Button>()) b->Click();
}

bool TapCell(host::Engine& engine, CellTap t) {
    auto* roll = engine.Find(CellName(RollPrefix, t.x, t.y));
    auto* target = roll ? roll->GetComponentInChildren<host::TapTarget>() : nullptr;
    if (target) target->Tap();
    return target != nullptr;
}

int Shot(const DesktopOptions& o) {
    int index = o.levelIndex.value_or(0);
    SceneOptions scene;
    scene.levels = ShippedLevels();
    if (o.levelFile) {
        auto text = ReadFile(*o.levelFile);
        if (!text || !LevelData::Parse(LevelData::StripVersionPrefix(*text))) {
            std::cerr << "tangle-game: \"" << *o.levelFile << "\" is not a level file that reads\n";
            return ExitBadInput;
        }
        if (int(scene.levels->size()) <= index) scene.levels->resize(size_t(index) + 1);
        (*scene.levels)[size_t(index)] = LevelFile::FromText(*text);
    } else if (index >= int(scene.levels->size())) {
        std::cerr << "tangle-game: there is no shipped level " << index << "\n";
        return ExitBadInput;
    }
    host::Engine engine;
    engine.SetAssetRoot(AssetRoot());
    std::string error;
    auto app = host::sdl::SdlApp::OpenOffscreen(engine, o.width, o.height, &error);
    if (!app) {
        std::cerr << "tangle-game: " << error << "\n";
        return 1;
    }
    Attach(engine, *app);
    RegisterScenes(engine, std::move(scene));
    host::PlayerPrefs::SetInt(GameManager::LevelKey, index);
    LaunchApplication(engine);
    engine.RunUntil([] { return GameManager::Instance && GameManager::Instance->levelSpawner; },
                    5.f, Step);
    engine.RunFor(0.5f, Step);
    if (o.pressStart) {
        ClickButton(engine, GameplayNames::StartButton);
        engine.RunFor(0.5f, Step);
    }
    for (CellTap t : o.taps) {
        if (!TapCell(engine, t))
            std::cerr << "tangle-game: no roll to tap at " << t.x << "," << t.y << "\n";
        engine.RunFor(0.6f, Step);
    }
    engine.RunFor(o.seconds, Step);
    app->Render();
    if (!app->SavePng(o.out, &error)) {
        std::cerr << "tangle-game: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace

} // namespace tangle::desktop

int main(int argc, char** argv) {
    using namespace tangle::desktop;
    std::vector<std::string> args(argv + 1, argv + argc);
    DesktopParse parsed = ParseDesktopOptions(args);
    if (parsed.options.help) {
        std::cout << DesktopUsage();
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "tangle-game: " << parsed.error << "\n\n" << DesktopUsage();
        return ExitBadInput;
    }
    return parsed.options.command == "play" ? Play(parsed.options) : Shot(parsed.options);
}
