// SpinWheelTimer: the rules around the wheel. One free spin per 24 hours, counted from the
// time stored under "LastSpinTime"; while the cooldown runs a spin costs spinCost coins. It
// shows which spin button is offered and the countdown (refreshed every second), pays for a
// spin, grants the prize, and shows it on the prize panel.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/save/Progress.h"
#include "game/wheel/SpinCooldown.h"
#include "game/wheel/WheelSegment.h"
#include "host/engine/EngineFwd.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class Button;
class Text;
} // namespace host::ui

namespace tangle {

class AudioManager;
class CoinsManager;
class ItemInventoryManager;
class RewardWheel;
class Toast;

class SpinWheelTimer : public host::ComponentOf<SpinWheelTimer> {
  public:
    static constexpr const char* LAST_SPIN_TIME_KEY = Progress::LastSpinTimeKey;
    static constexpr const char* ReadyText = "Ready to Spin!";
    static constexpr int64_t cooldownDuration = SpinCooldown::DurationSeconds;

    int spinCost = 0;
    bool isTimerRunning = false;
    host::Ref<host::ui::Text> timerText;
    host::Ref<RewardWheel> wheel;
    host::Ref<host::GameObject> winCoinsPanel;
    host::Ref<host::ui::Text> winText;
    host::Ref<host::ui::Button> spinBtn;
    host::Ref<host::ui::Button> spinCoinLessBtn;
    host::Ref<host::ui::Button> exitBtn;
    // The UTC clock in whole seconds. Without one the rules cannot tell a free spin from a paid
    // one, so the panel offers none.
    std::function<int64_t()> utcNow;
    // What the rules use, handed in by the screen that builds the panel; any may be absent.
    host::Ref<CoinsManager> coins;
    host::Ref<ItemInventoryManager> items;
    host::Ref<AudioManager> audio;
    host::Ref<Toast> toast;
    // Told after an item prize, so the tool buttons show the new counts.
    std::function<void()> onItemsGranted;

    SpinWheelTimer();

    void Start() override;

    void SpinWheelOnCLick();
    void CloseWinPanel();
    void UpdateTimerDisplay();
    void CheckSpinAvailability();
    void ApplyReward(const WheelSegment& piece);
    static std::string GetRewardText(const WheelSegment& piece);

    // The engine's stored spin time in UTC seconds, or none (missing or unreadable).
    static std::optional<int64_t> StoredSpinTime(host::Engine& engine);
    SpinCooldown Cooldown() const;

  private:
    void StartSpin();
    void OnPrize(const WheelSegment& piece);
    void SetButtonsInteractable(bool interactable);
    void PlaySound(const char* clip);
    int64_t Now() const;
};

} // namespace tangle
