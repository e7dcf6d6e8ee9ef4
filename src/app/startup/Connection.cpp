/*
 * Tells whether play is online or offline and brings the connection back up. A retry starts the
 * server through the engine's ServerLauncher if there is one, points the online configuration at
 * the settings file it returns, drops the old bootstrap flow and loads the start scene again.
 */
#include "app/startup/Connection.h"

#include "app/startup/GameStart.h"
#include "app/startup/OnlineStartup.h"
#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "host/Log.h"
#include "host/engine/Engine.h"

namespace tangle::startup {

ServerLauncher& ServerLauncher::Of(host::Engine& engine) {
    return engine.Service<ServerLauncher>();
}

bool IsPlayingOnline() {
    return Bus::GoogleSdkRuntime::IsOnline();
}

bool IsPlayingOffline() {
    host::Engine* engine = host::Engine::CurrentOrNull();
    if (engine && StartupState::Of(*engine).playingOffline) return true;
    return Bus::GoogleSdkRuntime::BootstrapFlow() && !IsPlayingOnline();
}

bool RestartServer(host::Engine& engine, std::string* error) {
    ServerLauncher& launcher = ServerLauncher::Of(engine);
    if (!launcher.start) return false;
    std::string reason;
    // An empty path means failure; returning here leaves the failed flag, the options and the
    // running flow as they were.
    std::filesystem::path settings = launcher.start(reason);
    if (settings.empty()) {
        host::Log::Warning("Connection: the game server did not start. reason=" + reason);
        if (error) *error = reason;
        return false;
    }
    launcher.failed = false;
    // The last options are reused with just the settings file replaced, so the rest of the
    // configuration survives a restart.
    OnlineStartupOptions options = LastOnlineStartupOptions(engine);
    options.clientSettingsFile = settings;
    ConfigureOnlineStartup(engine, options);
    // The online layer reads its configuration once: a new one reads the new settings.
    if (Bus::GoogleSdkBootstrapFlow* flow = Bus::GoogleSdkBootstrapFlow::Instance())
        engine.Destroy(flow->gameObject());
    return true;
}

bool RetryConnection(host::Engine& engine, std::string* error) {
    ServerLauncher& launcher = ServerLauncher::Of(engine);
    if (launcher.start && !RestartServer(engine, error)) return false;
    // With a launcher, RestartServer has already destroyed the flow; without one it has to happen
    // here.
    if (!launcher.start)
        if (Bus::GoogleSdkBootstrapFlow* flow = Bus::GoogleSdkBootstrapFlow::Instance())
            engine.Destroy(flow->gameObject()); // a fresh start: sign-in and sync again
    host::Log::Info("Connection: retrying the game server.");
    // Cleared before the scene loads, since GameStart would otherwise take the old offline choice
    // and go straight into the game.
    StartupState::Of(engine).playingOffline = false;
    engine.LoadScene(Bus::GoogleSdkBootstrapFlow::StartSceneName);
    return true;
}

} // namespace tangle::startup
