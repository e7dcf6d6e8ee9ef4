/*
 * Runs two paid tools on the level's queue, one that redeals colours and one that feeds queued
 * items to placed rolls, and decides when their buttons and the revive button show. A click
 * handler first checks that the tool has something to do, then charges, counts the use and starts
 * the run. The run sets isToolAnimating and raises the input blocker, changes the board, waits in
 * a frame task, then clears both and refreshes the buttons. Bind has to come before Start, because
 * without a game manager the tools count as unusable.
 */
#include "game/flow/GameplayToolManager.h"

#include <algorithm>
#include <random>

#include "game/audio/Toast.h"
#include "game/board/construction/BoardContext.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollsManager.h"
#include "game/board/rope/KnotsHolder.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/ToolRandom.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/store/Prefs.h"
#include "host/ui/widgets/Button.h"

namespace tangle {

namespace {

constexpr int FlashCount = 10;
constexpr float FlashWait = 0.07f;
// The last flashes slow down: those past 70 % of the run wait half as long again.
constexpr float SlowFlashFactor = 1.5f;
constexpr float SlowFlashFrom = FlashCount * 0.7f;
constexpr float SettleWait = 0.1f;

// A busy holder is refused even when its colour matches. HasMatchingKnots and TryForceCollect
// share this test, so the check before payment and the collect agree on what can be taken.
bool IsCollectable(const QueueRuntimeItem& item, const Roll& roll) {
    KnotsHolder* holder = item.holder.get();
    return holder && !holder->isHolderBusy && holder->colorId == roll.colorId;
}

} // namespace

GameplayToolManager* GameplayToolManager::Instance() {
    return host::InstanceSlot<GameplayToolManager>::Current();
}

GameplayToolManager* GameplayToolManager::Instance(const host::Engine& engine) {
    return host::InstanceSlot<GameplayToolManager>::In(engine);
}

// One per level screen: a second copy while the first lives removes itself.
void GameplayToolManager::Awake() {
    GameplayToolManager* held = Instance(engine());
    if (held && held != this) {
        engine().Destroy(this);
        return;
    }
    host::InstanceSlot<GameplayToolManager>::Set(engine(), this);
}

void GameplayToolManager::OnDestroy() {
    host::InstanceSlot<GameplayToolManager>::Release(engine(), this);
}

void GameplayToolManager::Bind(const Services& services) {
    levelSpawner = services.levelSpawner;
    rollsManager = services.rollsManager;
    gameManager = services.gameManager;
    items_ = services.items;
    toast_ = services.toast;
}

void GameplayToolManager::Start() {
    RepairToolButtonUI();
    BindButtons();
    SetPriceLabels();
    RefreshToolAvailabilityState();
    if (reviveButton) reviveButton->gameObject()->SetActive(false);
    UpdateToolButtonUI();
}

void GameplayToolManager::ShowToast(const char* message) const {
    if (toast_) toast_->ShowToast(message);
}

bool GameplayToolManager::CanUseGameplayTools() {
    return gameManager && gameManager->gameStarted;
}

void GameplayToolManager::RefreshToolAvailabilityState() {
    bool usable = CanUseGameplayTools();
    SetToolButtonsVisible(usable);
    SetToolButtonsInteractable(usable);
    HideInputBlocker();
}

// Gathers the colours of the idle holders, front to back, and asks the board model how many rolls
// a collect of at most 10 would fill; one is enough. Without a board the answer is no.
bool GameplayToolManager::ReviveCanChangeOutcome() {
    if (!levelSpawner || !levelSpawner->Board()) return false;
    std::vector<int> idleColors;
    for (auto& item : levelSpawner->GetQueueItemsSortedFrontToBack()) {
        KnotsHolder* holder = item ? item->holder.get() : nullptr;
        if (holder && !holder->isHolderBusy) idleColors.push_back(holder->colorId);
    }
    return levelSpawner->Board()->model.RollsACollectWouldFill(
               idleColors, GameplayToolConfig::ReviveFreeCollectMaxCount) > 0;
}

void GameplayToolManager::HandleFailureStateChanged(bool isFailed) {
    SetToolButtonsVisible(!isFailed);
    SetToolButtonsInteractable(!isFailed);
    if (reviveButton) reviveButton->gameObject()->SetActive(isFailed && ReviveCanChangeOutcome());
    // After a failure is lifted the refresh has the last word: the buttons shown above are hidden
    // again if the game has not started.
    if (isFailed)
        HideInputBlocker();
    else
        RefreshToolAvailabilityState();
}

void GameplayToolManager::HandleWinStateChanged() {
    SetToolButtonsVisible(false);
    SetToolButtonsInteractable(false);
    if (reviveButton) reviveButton->gameObject()->SetActive(false);
    HideInputBlocker();
}

void GameplayToolManager::ShowInputBlocker() {
    if (toolInputBlocker) toolInputBlocker->SetActive(true);
}

void GameplayToolManager::HideInputBlocker() {
    if (toolInputBlocker) toolInputBlocker->SetActive(false);
}

// ---- shuffle ----

void GameplayToolManager::OnShuffleButtonClick() {
    if (!CanUseGameplayTools() || isToolAnimating || isShuffleAnimating) return;
    if (!levelSpawner) return;
    // Fewer than two items have no other order, so the click ends here, before an item or coins
    // are taken.
    if (levelSpawner->GetFrontQueueItems(GameplayToolConfig::ShuffleFrontCount).size() < 2) {
        ShowToast(GameplayToolConfig::NoNeedShuffleText);
        return;
    }
    if (items_ && items_->TryConsumeItem(GameplayToolConfig::ItemShuffleKey,
                                         GameplayToolConfig::ShuffleItemCost)) {
        ++toolsUsed;
        ExecuteShuffle();
    }
}

// Neither charges nor counts; the click handler does both. The front items' own colours are dealt
// again among them, so the number of each colour is kept: 3, 3, 5 may become 5, 3, 3 but never 5,
// 5, 3. A uniform deal can also give back the order it began with.
void GameplayToolManager::ExecuteShuffle() {
    if (!levelSpawner) return;
    isToolAnimating = true;
    isShuffleAnimating = true;
    ShowInputBlocker();
    auto items = levelSpawner->GetFrontQueueItems(GameplayToolConfig::ShuffleFrontCount);
    std::vector<int> finalColors;
    for (auto& item : items)
        finalColors.push_back(item->colorId);
    FisherYatesShuffle(finalColors);
    StartTask(ShufflePreview(std::move(items), std::move(finalColors)));
}

// Flash colours are drawn with repeats and are only for show, so the final deal must be applied
// after them to bring the right counts back. An empty pool skips the flashes but not the deal.
host::Task GameplayToolManager::ShufflePreview(QueueItems items, std::vector<int> finalColors) {
    std::vector<int> pool =
        levelSpawner ? levelSpawner->GetRemainingColorPool() : std::vector<int>{};
    for (int i = 0; i < FlashCount && !pool.empty(); ++i) {
        std::vector<int> flash;
        for (size_t k = 0; k < items.size(); ++k)
            flash.push_back(pool[RandomIndex(pool.size())]);
        if (levelSpawner) levelSpawner->ApplyQueueColors(items, flash);
        co_await host::Wait::Seconds(i > SlowFlashFrom ? FlashWait * SlowFlashFactor : FlashWait);
    }
    if (levelSpawner) levelSpawner->ApplyQueueColors(items, finalColors);
    co_await host::Wait::Seconds(SettleWait);
    isToolAnimating = false;
    isShuffleAnimating = false;
    HideInputBlocker();
    UpdateToolButtonUI();
}

// ---- force collect ----

bool GameplayToolManager::HasMatchingKnots(const std::vector<Roll*>& placedRolls) {
    if (!levelSpawner) return false;
    auto queue = levelSpawner->GetQueueItemsSortedFrontToBack();
    for (Roll* roll : placedRolls) {
        if (!roll || !roll->NeedsRope()) continue;
        for (auto& item : queue)
            if (item && IsCollectable(*item, *roll)) return true;
    }
    return false;
}

void GameplayToolManager::OnForceCollectButtonClick() {
    // A running shuffle blocks this tool too, since both set isToolAnimating.
    if (!CanUseGameplayTools() || isToolAnimating) return;
    if (!rollsManager) return;
    auto placed = rollsManager->GetPlacedRollsSortedLeftToRight();
    if (placed.empty()) {
        ShowToast(GameplayToolConfig::NoRollToCollectText);
        return;
    }
    if (!HasMatchingKnots(placed)) {
        ShowToast(GameplayToolConfig::NoMatchKnotText);
        return;
    }
    if (items_ && items_->TryConsumeItem(GameplayToolConfig::ItemForceCollectKey,
                                         GameplayToolConfig::ForceCollectItemCost)) {
        ++toolsUsed;
        TryForceCollect(GameplayToolConfig::ForceCollectMaxCount, {});
    }
}

// Charges and counts nothing itself. The limit is shared by all rolls, which are served left to
// right, each taking matching items front to back until it is full.
void GameplayToolManager::TryForceCollect(int maxCollectCount, std::function<void()> onComplete) {
    isToolAnimating = true;
    ShowInputBlocker();
    std::vector<host::Ref<Roll>> affected;
    int n = 0;
    if (rollsManager && levelSpawner) {
        auto rolls = rollsManager->GetPlacedRollsSortedLeftToRight();
        auto queue = levelSpawner->GetQueueItemsSortedFrontToBack();
        for (Roll* roll : rolls) {
            if (n >= maxCollectCount) break;
            if (!roll || !roll->NeedsRope() || queue.empty()) continue;
            size_t p = 0;
            while (n < maxCollectCount && p < queue.size()) {
                auto item = queue[p];
                if (!item || !IsCollectable(*item, *roll)) {
                    ++p;
                    continue;
                }
                bool full = levelSpawner->ConsumeQueueItemByTool(item, roll);
                ++n;
                if (std::find(affected.begin(), affected.end(), roll) == affected.end())
                    affected.emplace_back(roll);
                // The next item slides into place p, so p stays put, and a later roll cannot get
                // the same item. With queue colours 2, 5, 2 and a roll of colour 2, the first 2
                // goes from place 0, the 5 is passed, and the other 2 is taken at place 1.
                queue.erase(queue.begin() + std::ptrdiff_t(p));
                if (full) break;
            }
        }
    }
    // With nothing collected no task starts, and onComplete runs before this call returns.
    if (n == 0) {
        FinishTool(onComplete);
        return;
    }
    StartTask(CollectWait(std::move(affected), std::move(onComplete)));
}

// The arguments are taken by value so that they live on in the task between frames.
host::Task GameplayToolManager::CollectWait(std::vector<host::Ref<Roll>> affected,
                                            std::function<void()> onComplete) {
    // Removed rolls count as done.
    auto receiving = [&affected] {
        for (auto& roll : affected)
            if (roll && roll->usingKnotHoldelsCount > 0) return true;
        return false;
    };
    while (receiving())
        co_await host::Wait::NextFrame();
    FinishTool(onComplete);
}

// The flag is cleared before the callback, so onComplete may start another run; it comes last and
// finds the rolls already checked.
void GameplayToolManager::FinishTool(const std::function<void()>& onComplete) {
    isToolAnimating = false;
    HideInputBlocker();
    UpdateToolButtonUI();
    if (rollsManager) rollsManager->CheckRolls();
    if (onComplete) onComplete();
}

void GameplayToolManager::OnReviveButtonClick() {
    if (gameManager) gameManager->Revive();
}

} // namespace tangle
