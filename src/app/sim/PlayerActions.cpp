/*
 * Carries out a wheel spin, a gift-code redemption and a cloud save for a player without a screen,
 * and reports each as JSON. Spin and Redeem click the same buttons a player would and step the
 * engine so the interface can react; Sync asks the runtime to save. Waiting for the wheel is
 * counted in game time, waiting for a server in wall time. Each action ends in Finish, which adds
 * the success flag and the progress as it stands then.
 */
#include "app/sim/PlayerActions.h"

#include <chrono>
#include <thread>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/giftcode/GiftCodeView.h"
#include "app/screens/WheelScreen.h"
#include "bus/bootstrap/BootstrapServices.h"
#include "bus/cloudsave/CloudSaveService.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/views/Utility.h"
#include "game/audio/Toast.h"
#include "game/save/Progress.h"
#include "game/wheel/RewardWheel.h"
#include "game/wheel/SpinWheelTimer.h"
#include "host/engine/Engine.h"
#include "host/input/Input.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/InputField.h"

namespace tangle::sim {

namespace {

constexpr float Frame = 1 / 60.f;
// A spin lasts the wheel's spin duration; past this much game time it is stuck.
constexpr float MaxSpinSeconds = 30;

// Gives an empty string when no toast exists or it has no text object.
std::string ToastText() {
    Toast* toast = Toast::Instance();
    return toast && toast->text ? toast->text->text : "";
}

} // namespace

Bus::Json ProgressJson(host::Engine& engine) {
    engine.MakeCurrent();
    // Worked out from the stored spin time and the current time, so it holds with the wheel panel
    // closed.
    SpinCooldown cooldown = SpinCooldown::Evaluate(SpinWheelTimer::StoredSpinTime(engine),
                                                   Bus::Utility::GetCurTimeStamp());
    const Progress& progress = Progress::Of(engine);
    return {
        {"level", progress.Level()},
        {"coins", progress.Coins()},
        {"items",
         {{Progress::ItemShuffleKey, progress.ItemCount(Progress::ItemShuffleKey)},
          {Progress::ItemForceCollectKey, progress.ItemCount(Progress::ItemForceCollectKey)}}},
        {"sound", progress.AudioEnabled()},
        {"last_spin_time", progress.LastSpinTime().value_or("")},
        {"free_spin", !cooldown.running},
        {"countdown", cooldown.running ? cooldown.Countdown() : ""},
    };
}

// The returned holder contains null until the start-up calls the wrapped factory, so call this
// before the service is made. It stays null if the factory makes nothing or a different class. The
// pointer does not own the service: whoever receives the unique_ptr does, and the pointer is good
// only as long as that service lives.
std::shared_ptr<Bus::CloudSaveService*> WatchCloudSave(host::Engine& engine) {
    auto seen = std::make_shared<Bus::CloudSaveService*>(nullptr);
    auto& services = Bus::BootstrapServices::Of(engine);
    auto make = services.makeCloudSave;
    services.makeCloudSave =
        [seen,
         make](Bus::GameServerApi& api,
               const Bus::GoogleSdkLocalConfig& config) -> std::unique_ptr<Bus::ICloudSaveService> {
        std::unique_ptr<Bus::ICloudSaveService> made = make ? make(api, config) : nullptr;
        *seen = dynamic_cast<Bus::CloudSaveService*>(made.get());
        return made;
    };
    return seen;
}

// The state is read here, after the action, so Spin's coins_before can be compared with the coins
// in it.
ActionOutcome PlayerActions::Finish(bool ok, Bus::Json fields) {
    fields["ok"] = ok;
    fields["state"] = ProgressJson(engine_);
    return {ok, std::move(fields)};
}

// Tests done before the deadline, so a condition that already holds costs no frame and one met by
// the last step still counts. Each turn advances the game by 1/60 s but sleeps only half a
// millisecond, so game time can run well ahead of the wall clock that sets the limit.
bool PlayerActions::StepUntil(double maxWallSeconds, const std::function<bool()>& done) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine_.Step(Frame);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

ActionOutcome PlayerActions::Spin() {
    engine_.MakeCurrent();
    Bus::Json fields = {{"action", "spin"}};
    const int coinsBefore = Progress::Of(engine_).Coins();
    fields["coins_before"] = coinsBefore;
    if (!LevelScreen::Click(engine_, GameplayNames::SpinWheelButton)) {
        fields["error"] = "the level screen has no wheel button";
        return Finish(false, fields);
    }
    engine_.Step(Frame); // the panel wakes and reads the cooldown
    auto timers = engine_.FindObjectsOfType<SpinWheelTimer>();
    SpinWheelTimer* timer = timers.empty() ? nullptr : timers.front();
    if (!timer || !timer->wheel) {
        fields["error"] = "the wheel panel did not open";
        return Finish(false, fields);
    }
    // A running timer means the free spin is still cooling down, so the spin has to be paid for.
    // It is read before the click, because the spin itself may change the timer.
    const bool paid = timer->isTimerRunning;
    fields["paid"] = paid;
    LevelScreen::Click(engine_, paid ? WheelNames::PaidSpinButton : WheelNames::FreeSpinButton);
    // Tested with no frame in between: a click that is accepted has the wheel spinning by the time
    // it returns.
    if (!timer->wheel->IsSpinning()) {
        // A paid spin without the coins for it: the wheel stays and says why.
        engine_.Step(Frame);
        fields["error"] = ToastText().empty() ? "the wheel did not spin" : ToastText();
        LevelScreen::Click(engine_, GameplayNames::SpinWheelCloseButton);
        return Finish(false, fields);
    }
    // At 1/60 s a frame, the 30 s limit allows about 1800 frames before the wheel counts as stuck.
    for (float t = 0; timer->wheel->IsSpinning() && t < MaxSpinSeconds; t += Frame)
        engine_.Step(Frame);
    engine_.Step(Frame);
    const bool landed = !timer->wheel->IsSpinning();
    // Read before the prize is closed. A wheel that never landed reports an empty prize, so an old
    // text is not taken for a new one.
    fields["prize"] = landed && timer->winText ? timer->winText->text : "";
    LevelScreen::Click(engine_, WheelNames::PrizeCloseButton);
    LevelScreen::Click(engine_, GameplayNames::SpinWheelCloseButton);
    engine_.Step(Frame);
    if (!landed) fields["error"] = "the wheel did not stop";
    return Finish(landed, fields);
}

ActionOutcome PlayerActions::Redeem(const std::string& code, double maxWallSeconds) {
    engine_.MakeCurrent();
    Bus::Json fields = {{"action", "redeem"}, {"code", code}};
    if (!LevelScreen::Click(engine_, GameplayNames::GiftCodeButton) || !GiftCodeView::IsOpen()) {
        fields["error"] = "the gift-code screen did not open";
        return Finish(false, fields);
    }
    // The typed text needs a frame to reach the input field; claiming before that step would send
    // the code without it.
    host::Input::TypeText(code);
    engine_.Step(Frame);
    LevelScreen::Click(engine_, "ClaimBtn");
    // Two things end the wait: the view has gone, or it is still there but no longer redeeming.
    const bool answered = StepUntil(maxWallSeconds, [] {
        GiftCodeView* view = GiftCodeView::Instance();
        return !view || !view->isRedeeming;
    });
    // The view is looked up again because it can close during the steps. Closing by itself is the
    // sign of success; a refused code leaves it open with the reason in its status text, and so
    // does a timeout leave it open.
    GiftCodeView* view = GiftCodeView::Instance();
    const bool granted = answered && !view;
    fields["granted"] = granted;
    fields["message"] = granted                    ? ToastText()
                        : view && view->statusText ? view->statusText->text
                                                   : std::string();
    if (!answered) fields["error"] = "the server did not answer in time";
    // Closes a view that is still open, so the next action starts from the level screen.
    if (view) GiftCodeView::CloseView();
    engine_.Step(Frame);
    return Finish(granted, fields);
}

ActionOutcome PlayerActions::Sync(double maxWallSeconds) {
    engine_.MakeCurrent();
    Bus::Json fields = {{"action", "sync"}};
    if (!cloud_ || !Bus::GoogleSdkRuntime::CanUseOnlineFeatures()) {
        fields["error"] = "not signed in: the progress stays on this device";
        return Finish(false, fields);
    }
    // The baseline tells this upload from earlier ones. With 2 sent before, the wait needs a count
    // of at least 3, no save in progress and nothing left to save. The count alone could be
    // satisfied while the upload is in flight, and the two flags alone before it has begun.
    const int before = cloud_->UploadsSent();
    Bus::GoogleSdkRuntime::SaveCloudSaveNow("sync_requested");
    const bool settled = StepUntil(maxWallSeconds, [this, before] {
        return cloud_->UploadsSent() > before && !cloud_->IsSaving() && !cloud_->IsDirty();
    });
    // Reported apart from the upload, so a save that timed out still shows whether the cloud copy
    // had been read.
    fields["cloud_read"] = cloud_->HasSynced();
    fields["uploaded"] = settled;
    if (!settled) fields["error"] = "the upload did not reach the server; it is tried again later";
    return Finish(settled, fields);
}

} // namespace tangle::sim
