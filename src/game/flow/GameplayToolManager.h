// GameplayToolManager: the shuffle and force-collect tools and the revive button. It decides
// when the tool buttons are shown and usable, charges an item or coins for each use, runs the
// tools' animations as frame tasks while an input blocker covers the buttons, and completes
// missing badge and price-tag parts of the buttons at run time. The board, the level flow, the
// item inventory and the toast it uses are handed in when the screen is built.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/board/rope/QueueRuntimeItem.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "host/time/Task.h"

namespace host::ui {
class Button;
class Text;
} // namespace host::ui

namespace tangle {

class GameManager;
class ItemInventoryManager;
class LevelSpawner;
class Roll;
class RollsManager;
class Toast;

class GameplayToolManager : public host::ComponentOf<GameplayToolManager> {
  public:
    // What the tools act on, charge with and speak through.
    struct Services {
        LevelSpawner* levelSpawner = nullptr;
        RollsManager* rollsManager = nullptr;
        GameManager* gameManager = nullptr;
        ItemInventoryManager* items = nullptr;
        Toast* toast = nullptr;
    };

    // The tools of the current engine, or of the given one; null when there are none.
    static GameplayToolManager* Instance();
    static GameplayToolManager* Instance(const host::Engine& engine);

    host::Ref<host::ui::Button> shuffleToolButton;
    host::Ref<host::ui::Button> forceCollectToolButton;
    host::Ref<host::GameObject> shuffleCountBadge;
    host::Ref<host::ui::Text> shuffleCountText;
    host::Ref<host::GameObject> shufflePriceRoot;
    host::Ref<host::ui::Text> shufflePriceText;
    host::Ref<host::GameObject> forceCollectCountBadge;
    host::Ref<host::ui::Text> forceCollectCountText;
    host::Ref<host::GameObject> forceCollectPriceRoot;
    host::Ref<host::ui::Text> forceCollectPriceText;
    host::Ref<host::GameObject> toolInputBlocker;
    host::Ref<host::ui::Button> reviveButton;
    bool isToolAnimating = false;
    bool isShuffleAnimating = false;
    int toolsUsed = 0; // shuffles and collects paid for while this screen lives
    host::Ref<LevelSpawner> levelSpawner;
    host::Ref<RollsManager> rollsManager;
    host::Ref<GameManager> gameManager;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Bind(const Services& services);

    // Button actions.
    void OnShuffleButtonClick();
    void OnForceCollectButtonClick();
    void OnReviveButtonClick();

    void TryForceCollect(int maxCollectCount, std::function<void()> onComplete);
    void ExecuteShuffle();
    bool HasMatchingKnots(const std::vector<Roll*>& placedRolls);
    bool CanUseGameplayTools();
    // A revive helps only when its free collect fills a roll: that frees a container, so the
    // level is no longer lost. A collect that fills none leaves every container taken and the
    // same loss a moment later.
    bool ReviveCanChangeOutcome();

    // State hooks of the level flow.
    void RefreshToolAvailabilityState();
    void HandleFailureStateChanged(bool isFailed);
    void HandleWinStateChanged();

    void SetToolButtonsVisible(bool visible);
    void SetToolButtonsInteractable(bool interactable);
    void ShowInputBlocker();
    void HideInputBlocker();
    void UpdateToolButtonUI();

    // Run-time completion of the buttons' badges and price tags.
    void RepairToolButtonUI();
    void RefreshBadge(host::GameObject* badgeObject, host::Ref<host::ui::Text>& badgeText,
                      int count);
    void EnsureBadgeText(host::GameObject* targetBadge, host::GameObject* templateBadge,
                         host::Ref<host::ui::Text>& targetText);
    host::ui::Text* FindBadgeText(host::GameObject* badge) const;
    static bool IsTextInsideBadge(const host::ui::Text* text, const host::GameObject* badge);
    host::ui::Text* CreateBadgeText(host::GameObject* parent);
    void EnsurePriceContent(host::GameObject* targetPriceRoot, host::GameObject* templatePriceRoot,
                            host::Ref<host::ui::Text>& targetPriceText,
                            const std::string& priceText);
    void EnsureReviveButtonUI();
    void EnsureRevivePriceChildren(host::GameObject* targetRoot, host::GameObject* templateRoot,
                                   const std::string& priceText);
    void HideDirectReviveChildren(const std::string& childName);

  private:
    host::Task ShufflePreview(QueueItems items, std::vector<int> finalColors);
    host::Task CollectWait(std::vector<host::Ref<Roll>> affected, std::function<void()> onComplete);
    void FinishTool(const std::function<void()>& onComplete);
    void BindButtons();
    void SetPriceLabels();
    void ShowToast(const char* message) const;

    host::Ref<ItemInventoryManager> items_;
    host::Ref<Toast> toast_;
};

} // namespace tangle
