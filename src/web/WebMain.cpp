// The browser program (index.html): the game in a browser page. The browser owns the loop (one
// frame per display refresh), the player's files live in the page's IndexedDB (mounted at /data and
// loaded before the game starts), and the assets come packaged with the page.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <exception>
#include <memory>
#include <string>

#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "app/desktop/StateFile.h"
#include "app/shop/TestStoreMark.h"
#include "app/startup/GameStart.h"
#include "app/startup/OnlineStartup.h"
#include "game/flow/DeveloperKeys.h"
#include "game/save/Progress.h"
#include "host/Log.h"
#include "host/device/Screen.h"
#include "host/draw/UiDraw.h"
#include "host/engine/Engine.h"
#include "host/objects/UserData.h"
#include "host/sdl/SdlApp.h"
#include "host/sdl/SdlFontMetrics.h"
#include "host/store/Prefs.h"
#include "host/ui/UiSystem.h"
#include "web/BrowserFiles.h"
#include "web/PageQuery.h"
#include "web/PageState.h"
#include "web/ServerSettings.h"

namespace tangle::web {

namespace {

constexpr const char* AssetRoot = "/assets";
constexpr double PendingPurchaseClearsAfterSeconds = 20;

// Before the page has laid out its canvas: a phone held upright.
constexpr int PortraitWidth = 540;
constexpr int PortraitHeight = 960;

struct Game {
    host::Engine engine;
    std::unique_ptr<host::sdl::SdlApp> app;
    bool interactive = false;
};

Game* game = nullptr;

bool Start(Game& g) {
    g.engine.SetAssetRoot(AssetRoot);
    std::string error;
    if (!host::UseUserStorage(g.engine, BrowserFiles::DataDirectory, &error))
        host::Log::Error("progress will not be kept this time: " + error);
    // The server that served the page is the game's server; its store is the stand-in, and the
    // shop says so.
    startup::ConfigureOnlineStartup(g.engine, {ServerSettings::File(),
                                               std::filesystem::path(BrowserFiles::DataDirectory) /
                                                   startup::LocalAccountsFileName,
                                               std::nullopt, PendingPurchaseClearsAfterSeconds});
    shop::TestStoreMark::Of(g.engine).shown = true;
    // The browser signs in only with the development identity, whose key a server gives out on
    // loopback alone; from a server others reach the page plays offline at once rather than
    // offer a sign-in that cannot succeed.
    if (!ServerSettings::File().empty() &&
        startup::ReadIdentityKey(ServerSettings::File()).empty()) {
        host::Log::Info("The page's server keeps sign-in to its own verifier: playing offline.");
        startup::StartupState::Of(g.engine).playingOffline = true;
    }
    RegisterScenes(g.engine);
    // "?dev" is the desktop's --dev: the developer keys, and "&level=N" starts at level N.
    if (PageQuery::Has("dev")) {
        DeveloperKeys::Enable(g.engine);
        if (int level = PageQuery::Int("level", -1); level >= 0) {
            g.engine.MakeCurrent();
            Progress::Of(g.engine).StoreLevel(level);
        }
    }
    // The page's canvas takes the screen inside its safe area; the window is its size.
    host::sdl::WindowOptions window;
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    window.width = cssWidth >= 1 ? int(cssWidth) : PortraitWidth;
    window.height = cssHeight >= 1 ? int(cssHeight) : PortraitHeight;
    g.app = host::sdl::SdlApp::OpenWindow(g.engine, window, &error);
    if (!g.app) {
        host::Log::Error("cannot open the canvas: " + error);
        return false;
    }
    host::ui::UiSystem::Of(g.engine).SetFontMetrics(
        std::make_shared<host::sdl::SdlFontMetrics>(g.app->text()));
    g.app->SetInterfaceDrawer(host::draw::DrawInterface);
    g.app->SetAfterFrame([&g](long long frame) {
        PageState::ApplyRequestedBackdrop();
        // Every frame until the level screen takes taps, so that the page's timing of the
        // first one is a frame's, then every few.
        if (!g.interactive || frame % PageState::EveryFrames == 0)
            PageState::Publish(g.engine, host::Screen::width(), host::Screen::height(),
                               Progress::Of(g.engine).Level(), Progress::Of(g.engine).Coins());
        if (g.interactive || g.engine.ActiveSceneName() != GameplaySceneName ||
            !LevelScreen::IsBuilt(g.engine))
            return;
        g.interactive = true;
        host::Log::Info("Game scene interactive (frame " + std::to_string(frame) + ")");
        BrowserFiles::MarkInteractive();
    });
    LaunchApplication(g.engine);
    return true;
}

void GameFrame();

// Each display refresh. A fault that escapes the game stops the loop with its reason in the
// console rather than as an anonymous error of the page.
void Frame() {
    try {
        double began = emscripten_get_now();
        GameFrame();
        PageState::RecordFrame(emscripten_get_now() - began);
    } catch (const std::exception& e) {
        host::Log::Error(std::string("the game stopped: ") + e.what());
        emscripten_cancel_main_loop();
    }
}

// Until the player's files are loaded, nothing; then the game's frames.
void GameFrame() {
    if (!game) {
        if (!BrowserFiles::Loaded() || !ServerSettings::Ready()) return;
        game = new Game();
        if (!Start(*game)) {
            emscripten_cancel_main_loop();
            return;
        }
    }
    if (!game->app->Frame()) {
        host::PlayerPrefs::Save();
        BrowserFiles::Persist();
        emscripten_cancel_main_loop();
        return;
    }
    BrowserFiles::PersistIfChanged();
}

} // namespace

} // namespace tangle::web

int main() {
    tangle::web::BrowserFiles::Load();
    tangle::web::ServerSettings::Fetch();
    // 0: the browser's own refresh rate; the loop never returns to here.
    emscripten_set_main_loop(tangle::web::Frame, 0, 1);
    return 0;
}
