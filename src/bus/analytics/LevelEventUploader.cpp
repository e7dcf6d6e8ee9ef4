/*
 * Moves one batch at a time from the stored queue to the game server. The frame loop, a pause or a
 * loss of focus leads to SendNow, which takes events and hands them to the API; the reply reaches
 * Answered, which decides whether they leave the queue. sending_ spans the two, so no second batch
 * starts before the first is answered. Until Bind has run, SendNow returns false.
 */
#include "bus/analytics/LevelEventUploader.h"

#include "bus/analytics/Analytics.h"
#include "bus/server/GameServerApi.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "wire/ApiEnvelope.h"

namespace Bus {

namespace {

// The envelope code of a refusal, 0 when the body is not an envelope.
int64_t EnvelopeCode(const std::string& body) {
    auto envelope = ReadJson<ApiEnvelope<AnyJson>>(body);
    return envelope.value ? envelope.value->code : 0;
}

} // namespace

void LevelEventUploader::Bind(GameServerApi& api, std::function<bool()> signedIn) {
    api_ = &api;
    signedIn_ = std::move(signedIn);
    lastSentAt_ = engine().Time().unscaledTime;
}

void LevelEventUploader::Update() {
    if (engine().Time().unscaledTime - lastSentAt_ < IntervalSeconds) return;
    SendNow();
}

void LevelEventUploader::OnApplicationPause(bool paused) {
    if (paused) SendNow();
}

void LevelEventUploader::OnApplicationFocus(bool focused) {
    if (!focused) SendNow();
}

bool LevelEventUploader::SendNow() {
    // These early returns leave lastSentAt_ alone, so after 60 idle seconds Update asks again
    // every frame and a new event goes out without a further wait.
    if (sending_ || !api_ || !Analytics::Allowed() || !signedIn_ || !signedIn_()) return false;
    LevelEventQueue queue(host::PlayerPrefs::Store());
    if (queue.Empty()) return false;
    LevelEventQueue::Outgoing batch = queue.Take(MaxBatchEvents);
    sending_ = true;
    // Stamped at sending, not at the answer: a batch sent at 100 s that fails at 105 s is tried
    // again by Update at 160 s.
    lastSentAt_ = engine().Time().unscaledTime;
    // The uploader may be destroyed while the request is under way, so the callback tests this
    // reference before touching it.
    host::Ref<LevelEventUploader> self(this);
    api_->SendLevelEvents(
        this, batch.request, [self, batch](ServiceResult<LevelEventsResponseData> result) {
            if (!self) return;
            self->Answered(batch, result.Success, result.StatusCode, EnvelopeCode(result.RawBody));
        });
    return true;
}

void LevelEventUploader::Answered(const LevelEventQueue::Outgoing& sent, bool ok, int64_t status,
                                  int64_t code) {
    sending_ = false;
    // The switch may have been turned off meanwhile: the queue is empty then and stays so.
    LevelEventQueue queue(host::PlayerPrefs::Store());
    if (ok) {
        ++batchesSent_;
        queue.Acknowledge(sent);
        return;
    }
    if (status == 400 && IsLevelEventsRefusal(code)) {
        host::Log::Warning("LevelEventUploader: the server refused a batch of " +
                           std::to_string(sent.request.events.size()) + " events (code " +
                           std::to_string(code) + "); it is dropped");
        queue.Acknowledge(sent);
    }
}

} // namespace Bus
