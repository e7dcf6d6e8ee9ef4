// GameStart: the start scene's start-up flow. It prepares the project, opens the loading view,
// runs the online bootstrap and enters the game when it completes. When the bootstrap stops
// without completing (the game server is down or unreachable) the loading view shows why,
// with "Retry" (runs the bootstrap again), "Play offline" (enters the game with local
// progress; the run stays offline and later visits of the start scene go straight on, until
// the player signs out) and "Quit". Entering the start scene after a completed bootstrap
// goes straight to the game.
#pragma once

#include <memory>

#include "bus/bootstrap/IProjectStartupAdapter.h"
#include "host/engine/EngineFwd.h"
#include "host/objects/Component.h"

namespace Bus {
class GoogleSdkBootstrapFlow;
}

namespace tangle::startup {

// What the run decided at start, kept across scene loads of one engine.
struct StartupState {
    static StartupState& Of(host::Engine& engine);
    bool playingOffline = false;
    // The bootstrap flow's sign-out count when the player chose to play offline: a sign-out
    // after that choice ends it.
    int offlineSinceResets = 0;
    bool PlaysOffline(const Bus::GoogleSdkBootstrapFlow* flow) const;
};

class GameStart : public host::ComponentOf<GameStart> {
  public:
    GameStart() = default;
    GameStart(const GameStart&) = delete;

    std::unique_ptr<Bus::IProjectStartupAdapter> projectStartupAdapter;

    void Awake() override;
    void Start() override;

    static void UpdateLoading(float progress, const std::string& statusKey);

  private:
    host::Task BeginStartupFlow();
    // Shows the loading view's error panel with the text of messageKey and waits for the
    // player: retry (offline false) or play offline (true); Quit quits.
    host::Task AskRetryOrOffline(const char* messageKey, bool& offline);
};

} // namespace tangle::startup
