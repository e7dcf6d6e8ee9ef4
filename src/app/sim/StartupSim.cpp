#include "app/sim/StartupSim.h"

#include <filesystem>
#include <ostream>

#include "app/embedded/EmbeddedServer.h"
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
    std::filesystem::path data = *options.dataDir;
    host::Log::SetEchoToStderr(false);
    std::string error;
    auto server = embedded::EmbeddedServer::Start(data, &error);
    if (!server) {
        err << "tangle-sim: the embedded game server did not start: " << error << "\n";
        return 1;
    }
    host::Engine engine;
    std::optional<shop::StoreAnswer> storeAnswer;
    if (options.buy) storeAnswer = StoreAnswerNamed(options.storeAnswer);
    if (!PrepareOnlineEngine(engine, data, server->clientSettingsFile(), &error, storeAnswer)) {
        err << "tangle-sim: " << error << "\n";
        return 1;
    }
    StartupPolicy policy;
    policy.account = options.account;
    StartupOutcome outcome = StartupRun(engine, &out).Run(policy);
    out << outcome.ToJson() << std::endl;
    int exit = outcome.reachedGame ? ExitOk : 1;
    if (options.buy && outcome.reachedGame) {
        PurchaseOutcome bought = PurchaseRun(engine).Buy(*options.buy, options.storeAnswer);
        out << bought.ToJson() << std::endl;
        exit = bought.error.empty() ? ExitOk : 1;
    }
    host::PlayerPrefs::Save();
    return exit;
}

} // namespace tangle::sim
