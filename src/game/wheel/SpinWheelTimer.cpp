/*
 * Decides whether a click on the wheel is free or paid, and carries the result through to the
 * prize. The stored spin time is the source of truth: it is read again on every refresh, and
 * isTimerRunning keeps the last answer for the click handler. A click registers OnPrize with the
 * wheel, starts the spin and locks the buttons; OnPrize grants the reward and unlocks them. The
 * clock must be set before Start, or no refresh is scheduled.
 */
#include "game/wheel/SpinWheelTimer.h"

#include "game/audio/AudioManager.h"
#include "game/audio/Toast.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/wheel/RewardWheel.h"
#include "game/wheel/SpinTimeText.h"
#include "host/Log.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Button.h"

namespace tangle {

namespace {

// Hides or shows the whole object, whereas SetButtonsInteractable leaves a button visible and only
// blocks its use.
void ShowButton(host::ui::Button* button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

} // namespace

SpinWheelTimer::SpinWheelTimer() {
    // InvokeRepeating in Start finds the method by this name, so the two strings must match.
    Method("UpdateTimerDisplay", &SpinWheelTimer::UpdateTimerDisplay);
}

int64_t SpinWheelTimer::Now() const {
    // Calling an empty std::function throws, so the callers here test utcNow before they get this
    // far.
    return utcNow();
}

void SpinWheelTimer::PlaySound(const char* clip) {
    if (audio) audio->Play(clip);
}

std::optional<int64_t> SpinWheelTimer::StoredSpinTime(host::Engine& engine) {
    std::optional<std::string> stored = Progress::Of(engine).LastSpinTime();
    if (!stored) return std::nullopt;
    // Uses the same device culture that the click handler formats with; after a change of culture
    // the old text may no longer parse and then counts as no spin.
    return ParseSpinTime(*stored, host::Device::Of(engine).cultureName);
}

SpinCooldown SpinWheelTimer::Cooldown() const {
    return SpinCooldown::Evaluate(StoredSpinTime(engine()), Now());
}

void SpinWheelTimer::Start() {
    if (!utcNow) {
        host::Log::Error("SpinWheelTimer: no clock was handed in; the wheel offers no spin");
        SetButtonsInteractable(false);
        return;
    }
    if (!wheel) wheel = engine().FindObjectOfType<RewardWheel>();
    CheckSpinAvailability();
    InvokeRepeating("UpdateTimerDisplay", 0, 1);
}

void SpinWheelTimer::CheckSpinAvailability() {
    if (!utcNow) return;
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
    // Fills in the countdown at once instead of leaving the old text until the next one-second
    // refresh.
    UpdateTimerDisplay();
}

void SpinWheelTimer::UpdateTimerDisplay() {
    if (!utcNow) return;
    SpinCooldown cooldown = Cooldown();
    if (!cooldown.hasStoredSpin) return;
    if (!cooldown.running) {
        isTimerRunning = false;
        // The cooldown can run out while a paid spin is still turning. The buttons then stay
        // locked until OnPrize, so no second spin or exit gets in before the prize.
        if (!wheel || !wheel->IsSpinning()) SetButtonsInteractable(true);
        if (timerText) timerText->text = ReadyText;
        ShowButton(spinBtn.get(), true);
        ShowButton(spinCoinLessBtn.get(), false);
        return;
    }
    if (timerText) timerText->text = cooldown.Countdown();
}

void SpinWheelTimer::SpinWheelOnCLick() {
    if (!utcNow || (wheel && wheel->IsSpinning())) return;
    PlaySound("Click");
    if (wheel) {
        host::Ref<SpinWheelTimer> self(this);
        // Set on each click because the wheel drops its handler when a spin finishes.
        wheel->onSpinEnd = [self](const WheelSegment& piece) {
            if (self) self->OnPrize(piece);
        };
    }
    if (isTimerRunning) {
        // With a cost of 100, a balance of 99 is refused and 100 is enough. A missing coins
        // manager also refuses, so the call below has a valid object.
        if (!coins || coins->collectedCoins < spinCost) {
            if (coins)
                coins->RefuseForWantOfCoins();
            else if (toast)
                toast->ShowToast(CoinsManager::NotEnoughCoinsText);
            return;
        }
        // A paid spin leaves the stored time alone, so buying spins does not prolong the wait for
        // the free one.
        coins->LessCoins(spinCost);
        StartSpin();
        return;
    }
    StartSpin();
    // Saved as the spin starts, not when the prize arrives, so a free spin is used up even if the
    // panel goes away mid-turn. The check after it reads this new time and switches the panel to
    // the paid button.
    Progress::Of(engine()).SaveSpinStarted(
        FormatSpinTime(Now(), host::Device::Of(engine()).cultureName));
    CheckSpinAvailability();
}

void SpinWheelTimer::StartSpin() {
    if (wheel) wheel->Spin();
    SetButtonsInteractable(false);
}

void SpinWheelTimer::OnPrize(const WheelSegment& piece) {
    PlaySound("Reward");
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
        if (items) {
            // GrantedItemCount raises a count below 1 to 1, and GetRewardText uses it too, so the
            // text agrees with what is added.
            items->AddItem(piece.RewardType == WheelRewardType::ShuffleItem
                               ? Progress::ItemShuffleKey
                               : Progress::ItemForceCollectKey,
                           piece.GrantedItemCount());
            if (onItemsGranted) onItemsGranted();
        }
        break;
    default:
        // Coins, and any reward type without a case of its own, pay Amount; GetRewardText has the
        // same default, so Amount 50 reads "+ 50".
        if (coins) coins->AddCoins(piece.Amount);
        break;
    }
}

std::string SpinWheelTimer::GetRewardText(const WheelSegment& piece) {
    switch (piece.RewardType) {
    case WheelRewardType::ForceCollectItem:
        return std::string(GameplayToolConfig::ForceCollectName) + " x" +
               std::to_string(piece.GrantedItemCount());
    case WheelRewardType::ShuffleItem:
        return std::string(GameplayToolConfig::ShuffleName) + " x" +
               std::to_string(piece.GrantedItemCount());
    default:
        return "+ " + std::to_string(piece.Amount);
    }
}

void SpinWheelTimer::CloseWinPanel() {
    PlaySound("Click");
    if (winCoinsPanel) winCoinsPanel->SetActive(false);
}

void SpinWheelTimer::SetButtonsInteractable(bool interactable) {
    for (host::ui::Button* button : {exitBtn.get(), spinBtn.get(), spinCoinLessBtn.get()})
        if (button) button->interactable = interactable;
}

} // namespace tangle
