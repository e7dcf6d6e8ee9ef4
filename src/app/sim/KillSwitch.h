// KillSwitch: makes tangle-sim kill itself (SIGKILL, nothing flushed, nothing cleaned up) at
// one named step of a purchase, so a harness can prove that a purchase is neither lost nor
// granted twice whatever moment the process dies. Only tangle-sim installs it, and only when
// the environment names a step:
//
//   TANGLE_SIM_KILL_AT=after_launch        the store purchase was launched (the server order
//                                          is cached); the store has not answered
//   TANGLE_SIM_KILL_AT=after_store_answer  the store recorded its answer and is about to tell
//                                          the client; the client has not cached the purchase
//   TANGLE_SIM_KILL_AT=after_cache         the purchase is cached; nothing was sent to confirm it
//   TANGLE_SIM_KILL_AT=during_submit       a confirmation (submit or recover) is in flight: 50 ms
//                                          after it was handed to the transport, or when its
//                                          answer arrives, whichever comes first
//   TANGLE_SIM_KILL_AT=after_server_grant  the server answered "paid"; the client has not read it
//   TANGLE_SIM_KILL_AT=during_reward       the reward was written into the preference store's
//                                          open batch, which is not committed yet
//
// It works by wrapping what the start-up already plugs in (the store's native class, the
// transport, the reward adapter), so the game's own code paths carry no hook.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/engine/EngineFwd.h"

namespace tangle::sim {

enum class KillStep {
    AfterLaunch,
    AfterStoreAnswer,
    AfterCache,
    DuringSubmit,
    AfterServerGrant,
    DuringReward
};

inline constexpr const char* KillStepVariable = "TANGLE_SIM_KILL_AT";

const std::vector<std::string>& KillStepNames();
std::optional<KillStep> KillStepNamed(const std::string& name);
// The step named by TANGLE_SIM_KILL_AT; none when it is unset or empty. A name that is not a
// step is an error (returned in *error).
std::optional<KillStep> KillStepFromEnvironment(std::string* error);

// Wraps the engine's store class, transport and reward adapter; call after the online
// start-up was configured and before the application starts.
void InstallKillSwitch(host::Engine& engine, KillStep step);

} // namespace tangle::sim
