// WheelScreen: the lucky wheel on the level screen's wheel panel — the disc with its prize
// segments and separator lines under a pointer, the countdown, the free and the paid spin
// button, and the prize panel — wired to the wheel (RewardWheel) and its rules
// (SpinWheelTimer), which the panel carries.
#pragma once

#include <vector>

#include "game/wheel/WheelSegment.h"

namespace host {
class GameObject;
}
namespace host::ui {
class Button;
}

namespace tangle {

class RewardWheel;
class SpinWheelTimer;

// What a paid spin costs while the free spin's cooldown runs.
inline constexpr int WheelSpinCost = 300;

namespace WheelNames {
inline constexpr const char* Disc = "WheelDisc";
inline constexpr const char* FreeSpinButton = "FreeSpinButton";
inline constexpr const char* PaidSpinButton = "PaidSpinButton";
inline constexpr const char* TimerLabel = "SpinTimerText";
inline constexpr const char* PrizePanel = "WheelPrizePanel";
inline constexpr const char* PrizeText = "WheelPrizeText";
inline constexpr const char* PrizeCloseButton = "WheelPrizeCloseButton";
} // namespace WheelNames

// The wheel's prizes, in wheel order, with their weights.
std::vector<WheelSegment> WheelPrizes();

struct WheelScreenParts {
    RewardWheel* wheel;
    SpinWheelTimer* timer;
};

// Builds the wheel on `card` of the wheel `panel`; exitButton closes the panel.
WheelScreenParts BuildWheelScreen(host::GameObject* panel, host::GameObject* card,
                                  host::ui::Button* exitButton);

} // namespace tangle
