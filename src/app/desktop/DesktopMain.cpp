// tangle-game: the desktop program. "play" opens the window; "shot" renders a PNG headless.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "app/desktop/DesktopOptions.h"
#include "app/desktop/Shot.h"
#include "app/desktop/StateFile.h"
#include "app/embedded/EmbeddedServer.h"
#include "app/startup/Connection.h"
#include "app/startup/OnlineStartup.h"
#include "game/flow/DeveloperKeys.h"
#include "host/Log.h"
#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/objects/UserData.h"
#include "host/sdl/SdlApp.h"
#include "host/store/Prefs.h"

namespace tangle::desktop {

namespace {

constexpr int ExitBadInput = base::cli::ExitUsage;
constexpr double PendingPurchaseClearsAfterSeconds = 20;
using embedded::EmbeddedServer;

// When the process started: now, less its age from the kernel (so loading counts too).
std::chrono::steady_clock::time_point ProcessStart() {
    auto now = std::chrono::steady_clock::now();
    std::ifstream stat("/proc/self/stat"), up("/proc/uptime");
    std::string content((std::istreambuf_iterator<char>(stat)), {});
    double uptime = 0;
    up >> uptime;
    auto close = content.rfind(')');
    if (close == std::string::npos || uptime <= 0) return now;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            double startedAt = std::stod(field) / double(sysconf(_SC_CLK_TCK));
            double age = std::max(0.0, uptime - startedAt);
            return now - std::chrono::microseconds(static_cast<long long>(age * 1e6));
        }
    }
    return now;
}

int Play(const DesktopOptions& o, std::chrono::steady_clock::time_point launch) {
    host::Engine engine;
    engine.SetAssetRoot(DefaultAssetRoot());
    if (o.dev) DeveloperKeys::Enable(engine);
    std::filesystem::path data =
        o.dataDir ? std::filesystem::path(*o.dataDir) : host::UserDataDirectory();
    std::string error;
    if (!host::UseUserStorage(engine, data, &error))
        std::cerr << "tangle: progress will not be kept this time: " << error << "\n";
    // Online features talk to the server the program carries; the game plays without it.
    std::unique_ptr<EmbeddedServer> server;
    const std::filesystem::path serverHome =
        o.serverDir ? std::filesystem::path(*o.serverDir) : data;
    if (!o.offline) {
        server = EmbeddedServer::Start(serverHome, &error);
        if (!server) std::cerr << "tangle: the local game server did not start: " << error << "\n";
    }
    // The player can ask for the server again (the start's error screen, the settings): it
    // is started then if it is not running.
    startup::ServerLauncher& launcher = startup::ServerLauncher::Of(engine);
    launcher.failed = !o.offline && !server;
    launcher.start = [&server, serverHome](std::string& why) {
        if (!server) server = EmbeddedServer::Start(serverHome, &why);
        return server ? server->clientSettingsFile() : std::filesystem::path();
    };
    // A purchase paid later on the store's sheet clears twenty seconds on.
    startup::ConfigureOnlineStartup(
        engine, {server ? server->clientSettingsFile() : std::filesystem::path(),
                 serverHome / startup::LocalAccountsFileName, std::nullopt,
                 PendingPurchaseClearsAfterSeconds});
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
    AttachInterface(engine, *app);
    app->SetLaunchTime(launch);
    LaunchApplication(engine);
    bool interactive = false;
    app->SetAfterFrame([&engine, &interactive, &o, launch](long long frame) {
        if (!interactive && engine.ActiveSceneName() == GameplaySceneName &&
            LevelScreen::IsBuilt(engine)) {
            interactive = true;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - launch);
            host::Log::Info("Game scene interactive " + std::to_string(ms.count()) +
                            " ms after start (frame " + std::to_string(frame) + ")");
        }
        if (o.stateFile && frame % 10 == 0)
            WriteStateFile(engine, *o.stateFile, host::Screen::width(), host::Screen::height());
    });
    // The start waits on the server and the sign-in in turn: it runs at their pace, not the
    // picture's, until the level screen takes taps.
    app->SetCatchUpWhile([&interactive] { return !interactive; });
    app->Run();
    host::PlayerPrefs::Save();
    return 0;
}

int Shot(const DesktopOptions& o) {
    std::string error;
    bool badInput = false;
    auto picture = TakeShot(o, error, badInput);
    if (!picture) {
        std::cerr << "tangle-game: " << error << "\n";
        return badInput ? ExitBadInput : 1;
    }
    // A refused tap is the game's answer to a move, not a fault of the command (the picture
    // shows what the game did with it), so it is told and counted, and the exit stays 0.
    std::istringstream refused(picture->play.Describe(int(o.taps.size())));
    for (std::string line; std::getline(refused, line);)
        std::cerr << "tangle-game: " << line << "\n";
    if (!WritePng(*picture, o.out, error)) {
        std::cerr << "tangle-game: " << error << "\n";
        return 1;
    }
    std::cout << picture->play.ToJson() << "\n";
    return 0;
}

} // namespace

} // namespace tangle::desktop

int main(int argc, char** argv) {
    using namespace tangle::desktop;
    auto launch = ProcessStart();
    DesktopOptions options;
    base::cli::CommandLine line = DesktopCommandLine(options);
    base::cli::ParsedLine parsed;
    if (auto exit = line.ParseMain(argc, argv, parsed, std::cout, std::cerr)) return *exit;
    options.command = parsed.command;
    if (options.verbose) host::Log::SetEchoLevel(host::LogLevel::Info);
    return parsed.command == "play" ? Play(options, launch) : Shot(options);
}
