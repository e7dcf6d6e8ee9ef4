// LevelEventUploader: sends the queued level events to the game server in batches, at most
// once a minute (on the unscaled clock) while the game runs, and at once when the game is
// paused or loses focus, since a phone may not come back from there. It sends only while the
// player allows it (Analytics.h) and the run is signed in. A batch the server took leaves the
// queue; one that failed on the way stays for the next turn; one the server refused (400 with
// a level-events code: it can never be stored) is dropped with a warning, so it cannot hold up
// the events behind it. Lives on the online layer's persistent object.
#pragma once

#include <cstdint>
#include <functional>

#include "bus/analytics/LevelEventQueue.h"
#include "host/objects/Component.h"

namespace Bus {

class GameServerApi;

class LevelEventUploader : public host::ComponentOf<LevelEventUploader> {
  public:
    static constexpr double IntervalSeconds = 60;
    static constexpr int MaxBatchEvents = 200;

    // The API and whether the run is signed in; both must outlive the uploader.
    void Bind(GameServerApi& api, std::function<bool()> signedIn);

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // Sends a batch now if there is one and nothing forbids it; false when none went out.
    bool SendNow();
    bool Sending() const { return sending_; }
    int BatchesSent() const { return batchesSent_; }
    // When the last batch went out (or the uploader was bound), in unscaled seconds.
    double LastSentAt() const { return lastSentAt_; }

  private:
    void Answered(const LevelEventQueue::Outgoing& sent, bool ok, int64_t status, int64_t code);

    GameServerApi* api_ = nullptr;
    std::function<bool()> signedIn_;
    bool sending_ = false;
    double lastSentAt_ = 0;
    int batchesSent_ = 0;
};

} // namespace Bus
