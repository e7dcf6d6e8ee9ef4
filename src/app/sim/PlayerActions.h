// PlayerActions: what a player does after the start, headless and through the same buttons —
// spin the lucky wheel, redeem a gift code on its screen, and save the progress to the cloud
// now — each reported as one JSON line that ends with the resulting progress, so flows across
// runs and devices can be scripted (tangle-sim --startup --spin / --redeem CODE / --sync).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/engine/EngineFwd.h"
#include "wire/Record.h"

namespace Bus {
class CloudSaveService;
}

namespace tangle::sim {

struct ActionOutcome {
    bool ok = false;
    Bus::Json json; // the action's own fields, then "state"
};

// The stored progress as the cloud snapshot carries it, with the wheel's reading of it:
// level, coins, items, sound, last_spin_time, free_spin, countdown.
Bus::Json ProgressJson(host::Engine& engine);

// Where the cloud save service that the engine's online layer builds will be seen, once the
// start has built it (null until then, and for a layer without one).
std::shared_ptr<Bus::CloudSaveService*> WatchCloudSave(host::Engine& engine);

class PlayerActions {
  public:
    // cloud: the engine's cloud save service, for --sync; may be null.
    PlayerActions(host::Engine& engine, Bus::CloudSaveService* cloud)
        : engine_(engine), cloud_(cloud) {}

    // Opens the wheel from the level screen, presses the spin button it offers (free, or paid
    // during the cooldown) and waits for the prize on the game clock.
    ActionOutcome Spin();
    // Opens the gift-code screen from the level screen, types the code, claims it and waits for
    // the server's answer.
    ActionOutcome Redeem(const std::string& code, double maxWallSeconds = 30);
    // Asks for a cloud save now and waits until nothing is left to upload.
    ActionOutcome Sync(double maxWallSeconds = 30);

  private:
    ActionOutcome Finish(bool ok, Bus::Json fields);
    // Steps frames (with a short real pause: the server answers in real time) until done.
    bool StepUntil(double maxWallSeconds, const std::function<bool()>& done);

    host::Engine& engine_;
    Bus::CloudSaveService* cloud_;
};

} // namespace tangle::sim
