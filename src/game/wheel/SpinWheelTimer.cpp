/*
 * Keeps the wheel's cooldown as a stored time, not as a counter in memory: a free spin writes the
 * current time to the preferences, and the time left is worked out afresh from that text at each
 * check, so it survives a restart. Start and a free spin call CheckSpinAvailability to set the
 * full state, then a one-second tick keeps the countdown current and reopens the free spin.
 * isTimerRunning carries the last result to the click handler, which uses it to choose between a
 * paid and a free spin. The prize arrives later, through the wheel's onSpinEnd callback.
 */
#include "game/wheel/SpinWheelTimer.h"

#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/views/Utility.h"
#include "game/audio/AudioManager.h"
#include "game/audio/Toast.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/GameplayToolManager.h"
#include "game/wheel/RewardWheel.h"
#include "game/wheel/SpinTimeText.h"
#include "host/Log.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Button.h"

namespace tangle {

namespace {

void PlayWheelSound(const char* clip) {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play(clip);
}

void ShowButton(host::ui::Button* button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

} // namespace

SpinWheelTimer::SpinWheelTimer() {
    // InvokeRepeating in Start finds the tick by this name, so the two strings must stay equal.
    Method("UpdateTimerDisplay", &SpinWheelTimer::UpdateTimerDisplay);
}

int64_t SpinWheelTimer::Now() const {
    return utcNow ? utcNow() : Bus::Utility::GetCurTimeStamp();
}

// A missing key and an unreadable text end the same way: the callers see no earlier spin and offer
// a free one.
std::optional<int64_t> SpinWheelTimer::StoredSpinTime() {
    if (!host::PlayerPrefs::HasKey(LAST_SPIN_TIME_KEY)) return std::nullopt;
    return ParseSpinTime(host::PlayerPrefs::GetString(LAST_SPIN_TIME_KEY),
                         host::Device::Current().cultureName);
}

SpinCooldown SpinWheelTimer::Cooldown() const {
    return SpinCooldown::Evaluate(StoredSpinTime(), Now());
}

void SpinWheelTimer::Start() {
    if (!wheel) wheel = engine().FindObjectOfType<RewardWheel>();
    CheckSpinAvailability();
    InvokeRepeating("UpdateTimerDisplay", 0, 1);
}

void SpinWheelTimer::CheckSpinAvailability() {
    SpinCooldown cooldown = Cooldown();
    if (!cooldown.hasStoredSpin) {
        isTimerRunning = false;
        ShowButton(spinBtn.get(), true);
        ShowButton(spinCoinLessBtn.get(), false);
        if (timerText) timerText->text = ReadyText;
        return;
    }
    ShowButton(spinCoinLessBtn.get(), true);
    ShowButton(spinBtn.get(), false);
    if (!cooldown.running) {
        isTimerRunning = false;
        if (timerText) timerText->text = ReadyText;
        return;
    }
    isTimerRunning = true;
    UpdateTimerDisplay();
}

void SpinWheelTimer::UpdateTimerDisplay() {
    SpinCooldown cooldown = Cooldown();
    // With no stored spin the tick leaves the ready state as CheckSpinAvailability set it.
    if (!cooldown.hasStoredSpin) return;
    if (!cooldown.running) {
        isTimerRunning = false;
        // A paid spin may still be turning when the cooldown ends; the buttons then stay locked
        // until OnPrize unlocks them.
        if (!wheel || !wheel->IsSpinning()) SetButtonsInteractable(true);
        if (timerText) timerText->text = ReadyText;
        ShowButton(spinBtn.get(), true);
        ShowButton(spinCoinLessBtn.get(), false);
        return;
    }
    if (timerText) timerText->text = cooldown.Countdown();
}

void SpinWheelTimer::SpinWheelOnCLick() {
    if (wheel && wheel->IsSpinning()) return;
    PlayWheelSound("Click");
    if (wheel) {
        // The wheel keeps this callback after the click returns, so it holds a Ref and tests it
        // before use, in case the timer is gone by then.
        host::Ref<SpinWheelTimer> self(this);
        wheel->onSpinEnd = [self](const WheelSegment& piece) {
            if (self) self->OnPrize(piece);
        };
    }
    if (isTimerRunning) {
        CoinsManager* coins = CoinsManager::Instance();
        // Coins are checked before any are taken: with a spinCost of 50, 49 coins bring the toast
        // and 50 are enough. Without a CoinsManager the paid spin is refused too.
        if (!coins || coins->collectedCoins < spinCost) {
            if (Toast* toast = Toast::Instance()) toast->ShowToast(NotEnoughCoinsText);
            return;
        }
        // A paid spin leaves the stored time alone, so it does not prolong the running countdown.
        coins->LessCoins(spinCost);
        StartSpin();
        return;
    }
    StartSpin();
    // Only a free spin restarts the cooldown. The time must be stored before
    // CheckSpinAvailability, which reads it back to set isTimerRunning; in the other order the
    // next click would still count as free.
    host::PlayerPrefs::SetString(LAST_SPIN_TIME_KEY,
                                 FormatSpinTime(Now(), host::Device::Current().cultureName));
    host::PlayerPrefs::Save();
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("spin_started");
    CheckSpinAvailability();
}

void SpinWheelTimer::StartSpin() {
    if (wheel) wheel->Spin();
    SetButtonsInteractable(false);
}

void SpinWheelTimer::OnPrize(const WheelSegment& piece) {
    PlayWheelSound("Reward");
    ApplyReward(piece);
    if (winCoinsPanel) winCoinsPanel->SetActive(true);
    std::string text = GetRewardText(piece);
    if (winText) winText->text = text;
    host::Log::Info("Label   : " + piece.Label);
    host::Log::Info("Reward  : " + text);
    SetButtonsInteractable(true);
}

void SpinWheelTimer::ApplyReward(const WheelSegment& piece) {
    switch (piece.RewardType) {
    case WheelRewardType::ForceCollectItem:
    case WheelRewardType::ShuffleItem:
        if (ItemInventoryManager* items = ItemInventoryManager::Instance()) {
            items->AddItem(piece.RewardType == WheelRewardType::ShuffleItem
                               ? GameplayToolConfig::ItemShuffleKey
                               : GameplayToolConfig::ItemForceCollectKey,
                           piece.GrantedItemCount());
            if (GameplayToolManager* tools = GameplayToolManager::Instance())
                tools->UpdateToolButtonUI();
        }
        break;
    default:
        // Coins segments and values outside the enum end here and pay Amount; item segments ignore
        // Amount.
        if (CoinsManager* coins = CoinsManager::Instance()) coins->AddCoins(piece.Amount);
        break;
    }
}

// Uses the same count that ApplyReward grants, so an ItemCount of 0 reads "Collect x1" and one
// item is given.
std::string SpinWheelTimer::GetRewardText(const WheelSegment& piece) {
    switch (piece.RewardType) {
    case WheelRewardType::ForceCollectItem:
        return "Collect x" + std::to_string(piece.GrantedItemCount());
    case WheelRewardType::ShuffleItem:
        return "Refresh x" + std::to_string(piece.GrantedItemCount());
    default:
        return "+ " + std::to_string(piece.Amount);
    }
}

void SpinWheelTimer::CloseWinPanel() {
    PlayWheelSound("Click");
    if (winCoinsPanel) winCoinsPanel->SetActive(false);
}

void SpinWheelTimer::SetButtonsInteractable(bool interactable) {
    for (host::ui::Button* button : {exitBtn.get(), spinBtn.get(), spinCoinLessBtn.get()})
        if (button) button->interactable = interactable;
}

} // namespace tangle
