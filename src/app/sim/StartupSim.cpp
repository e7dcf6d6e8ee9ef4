/*
 * Runs the application's start without a window, then carries out the requested purchase,
 * settlement and player actions, printing a JSON line for each outcome. It first settles which
 * game server to use, an embedded one or the one named by a client settings file, then prepares
 * the engine and lets StartupRun drive it. The later actions depend on the game having been
 * reached, but the closing balance line and the preference save happen either way.
 */
#include "app/sim/StartupSim.h"

#include <filesystem>
#include <ostream>

#include "app/embedded/EmbeddedServer.h"
#include "app/sim/KillSwitch.h"
#include "app/sim/PlayerActions.h"
#include "app/sim/PurchaseRun.h"
#include "app/sim/SimRunner.h"
#include "app/sim/StartupRun.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"

namespace tangle::sim {

int RunStartupSim(const SimOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.dataDir || options.dataDir->empty()) {
        err << "tangle-sim: --startup needs --data-dir DIR\n";
        return ExitBadInput;
    }
    std::string error;
    std::optional<KillStep> killAt = KillStepFromEnvironment(&error);
    // An empty result is not an error in itself, so the text is what tells a bad setting from
    // none.
    if (!error.empty()) {
        err << "tangle-sim: " << error << "\n";
        return ExitBadInput;
    }
    std::filesystem::path data = *options.dataDir;
    host::Log::SetEchoToStderr(false);
    // Declared before the engine and therefore destroyed after it, so the embedded server is still
    // running while the engine is torn down.
    std::unique_ptr<embedded::EmbeddedServer> server;
    std::filesystem::path clientSettings;
    // Also passed on as the accounts' folder, so --server-dir moves the accounts even when
    // --client-settings means no embedded server is started.
    const std::filesystem::path serverHome =
        options.serverDir ? std::filesystem::path(*options.serverDir) : data;
    if (options.clientSettings) {
        clientSettings = *options.clientSettings;
        if (!std::filesystem::is_regular_file(clientSettings)) {
            err << "tangle-sim: --client-settings: no file " << clientSettings.string() << "\n";
            return ExitBadInput;
        }
    } else {
        server = embedded::EmbeddedServer::Start(serverHome, &error);
        if (!server) {
            err << "tangle-sim: the embedded game server did not start: " << error << "\n";
            return 1;
        }
        clientSettings = server->clientSettingsFile();
    }
    host::Engine engine;
    std::optional<shop::StoreAnswer> storeAnswer;
    // Left unset without --buy, so a purchase sheet would wait for a press.
    if (options.buy) storeAnswer = StoreAnswerNamed(options.storeAnswer);
    if (!PrepareOnlineEngine(engine, data, clientSettings, &error, storeAnswer, serverHome)) {
        err << "tangle-sim: " << error << "\n";
        return 1;
    }
    if (killAt && options.buy) InstallKillSwitch(engine, *killAt);
    // Set up before the start but dereferenced after it, when PlayerActions needs the service.
    std::shared_ptr<Bus::CloudSaveService*> cloud = WatchCloudSave(engine);
    StartupPolicy policy;
    policy.account = options.account;
    StartupOutcome outcome = StartupRun(engine, &out).Run(policy);
    out << outcome.ToJson() << std::endl;
    int exit = outcome.reachedGame ? ExitOk : 1;
    PurchaseRun purchases(engine);
    if (options.buy && outcome.reachedGame) {
        PurchaseOutcome bought = purchases.Buy(*options.buy, options.storeAnswer);
        out << bought.ToJson() << std::endl;
        // Replaces the start's status, which can be overwritten because this branch is entered
        // only when the start succeeded.
        exit = bought.error.empty() ? ExitOk : 1;
    }
    if (options.settlePending && outcome.reachedGame)
        purchases.SettlePending(*options.settlePending == "approve");
    if (outcome.reachedGame) {
        PlayerActions actions(engine, *cloud);
        auto report = [&](const ActionOutcome& done) {
            out << done.json.dump() << std::endl;
            // A failure sticks: if the spin fails and the sync then succeeds, the run still exits
            // with 1.
            if (!done.ok) exit = 1;
        };
        if (options.spin) report(actions.Spin());
        if (options.redeem) report(actions.Redeem(*options.redeem));
        if (options.sync) report(actions.Sync());
    }
    out << purchases.BalanceJson() << std::endl;
    host::PlayerPrefs::Save();
    return exit;
}

} // namespace tangle::sim
