// StartupRun: drives the application's start headless, as a player would at the window: it
// answers the account chooser, ticks the agreement on the sign-in screen (after opening the
// terms, so the legal popup renders), presses "Continue with Google", and answers the loading
// view's error panel, until the level screen of "Gameplay" is built. It records every loading
// step and what it did, and reports who ended up signed in. The caller prepares the engine
// (storage, embedded server, ConfigureOnlineStartup, scenes); tangle-sim --startup and the
// integration test share it.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/shop/store/DesktopBillingStore.h"
#include "host/engine/EngineFwd.h"

namespace tangle::sim {

struct StartupStep {
    float progress = 0;
    std::string status;
    bool operator==(const StartupStep&) const = default;
};

struct StartupPolicy {
    // The account to pick or add in the chooser; none: the first listed, else "Player".
    std::optional<std::string> account;
    // Cancels the chooser this many times before answering it.
    int cancelChooser = 0;
    // The loading view shows an error: true retries, false plays offline (the default).
    std::function<bool()> retryOnError;
    double maxWallSeconds = 60;
    // Frames paced as the window paces them (1/60: a frame every 16.7 ms of wall time); 0 runs
    // them back to back.
    double wallFrameSeconds = 0;
    // Launch the application first; false: the engine is already on its way (a sign-out
    // restarts the start scene by itself).
    bool launch = true;
};

struct StartupOutcome {
    std::string scene;
    bool reachedGame = false;
    // Signed in during this run and still online (a token kept from an earlier run is not).
    bool signedIn = false;
    // The player chose to play offline (the server could not be reached).
    bool playingOffline = false;
    std::string userId, displayName;
    std::vector<StartupStep> steps;
    // What the driver met and did, in order: "account_chooser", "sign_in_screen",
    // "legal_popup", "agreement_accepted", "sign_in_pressed", "chooser_cancelled",
    // "error:<message>", "retry", "play_offline".
    std::vector<std::string> events;
    long long frames = 0;
    std::string ToJson() const;
};

// Gives the engine the user's storage in `data`, the online start-up wired to the embedded
// server's client settings, and the scenes; false with the reason when storage cannot open.
// storeAnswer: how the store's purchase sheet is answered (none: it waits for a press).
// The accounts the sign-in offers are kept in accountsHome (the data folder when empty).
bool PrepareOnlineEngine(host::Engine& engine, const std::filesystem::path& data,
                         const std::filesystem::path& clientSettings, std::string* error,
                         std::optional<shop::StoreAnswer> storeAnswer = std::nullopt,
                         const std::filesystem::path& accountsHome = {});

class StartupRun {
  public:
    // lines: where each loading step and event is printed as one JSON line, or null.
    // Listens to the engine's loading view until destroyed.
    StartupRun(host::Engine& engine, std::ostream* lines);
    ~StartupRun();
    StartupRun(const StartupRun&) = delete;
    StartupRun& operator=(const StartupRun&) = delete;
    StartupOutcome Run(const StartupPolicy& policy);

  private:
    void Note(const std::string& event);
    void Act(const StartupPolicy& policy, int& cancelsLeft);
    host::Engine& engine_;
    std::ostream* lines_;
    int stepListener_ = 0;
    StartupOutcome outcome_;
};

} // namespace tangle::sim
