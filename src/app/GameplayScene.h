// The "Gameplay" scene, the level screen, built in code: the camera over the board, the level
// builder and the board's managers, the level flow, the tools, coins, items and toast, and the
// interface around the board with every button wired to its action.
#pragma once

#include "app/Scenes.h"

namespace tangle {

void BuildGameplayScene(const SceneOptions& options);

// Names of the level screen's objects that drivers and tests look up.
namespace GameplayNames {
inline constexpr const char* StartPanel = "StartPanel";
inline constexpr const char* StartButton = "StartButton";
inline constexpr const char* WinPanel = "WinPanel";
inline constexpr const char* NextButton = "NextButton";
inline constexpr const char* PlayAgainButton = "PlayAgainButton";
inline constexpr const char* RetryPanel = "RetryPanel";
inline constexpr const char* RetryButton = "RetryButton";
inline constexpr const char* SkipButton = "SkipButton";
inline constexpr const char* ReviveButton = "ReviveButton";
inline constexpr const char* ComingSoonPanel = "ComingSoonPanel";
inline constexpr const char* SpinWheelPanel = "SpinWheelPanel";
inline constexpr const char* SpinWheelButton = "SpinWheelButton";
inline constexpr const char* SpinWheelCloseButton = "SpinWheelCloseButton";
inline constexpr const char* SettingsButton = "SettingsButton";
inline constexpr const char* GiftCodeButton = "GiftCodeButton";
inline constexpr const char* ReloadButton = "ReloadButton";
inline constexpr const char* ShopButton = "ShopButton";
inline constexpr const char* ShuffleButton = "ShuffleButton";
inline constexpr const char* ForceCollectButton = "ForceCollectButton";
inline constexpr const char* ToolInputBlocker = "ToolInputBlocker";
inline constexpr const char* LevelLabel = "LevelText";
inline constexpr const char* CoinsLabel = "CoinsText";
inline constexpr const char* CoinPile = "CoinPile";
} // namespace GameplayNames

} // namespace tangle
