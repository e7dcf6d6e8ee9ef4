#include "game/flow/GameManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/audio/AudioManager.h"
#include "game/audio/Toast.h"
#include "game/board/construction/BoardContext.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/economy/CoinsAnimation.h"
#include "game/economy/CoinsManager.h"
#include "game/flow/DeveloperKeys.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/GameplayToolManager.h"
#include "game/save/Progress.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/input/Input.h"
#include "host/store/Prefs.h"
#include "host/tween/Tween.h"
#include "host/ui/text/Text.h"

namespace tangle {

namespace {
constexpr int DeveloperLevelJump = 20;
constexpr int DeveloperCoinGift = 50000;
constexpr int TargetFrameRate = 60;
} // namespace

GameManager* GameManager::Instance() {
    return host::InstanceSlot<GameManager>::Current();
}

GameManager* GameManager::Instance(const host::Engine& engine) {
    return host::InstanceSlot<GameManager>::In(engine);
}

// Invoke and CancelInvoke find their targets by these names, so a renamed method needs its string
// changed here and at each call.
GameManager::GameManager() {
    Method("InvokeWinGame", &GameManager::InvokeWinGame);
    Method("InvokeRetryGame", &GameManager::InvokeRetryGame);
    Method("ExecuteReviveFreeCollect", &GameManager::ExecuteReviveFreeCollect);
}

// The newest level screen's flow is the instance.
void GameManager::Awake() {
    host::InstanceSlot<GameManager>::Set(engine(), this);
}

void GameManager::OnDestroy() {
    EndAttempt(LevelEventKind::Quit);
    host::InstanceSlot<GameManager>::Release(engine(), this);
    if (board_) board_->events.Unsubscribe(boardSubscription_);
}

void GameManager::OnApplicationQuit() {
    EndAttempt(LevelEventKind::Quit);
}

void GameManager::BeginAttempt() {
    attemptOpen_ = true;
    attemptStartedAt_ = engine().Time().unscaledTime;
    movesAtStart_ = board_ ? board_->model.Moves() : 0;
    toolsAtStart_ = tools ? tools->toolsUsed : 0;
}

void GameManager::Report(LevelEventKind kind) {
    if (!levelEvents) return;
    LevelEvent event;
    event.kind = kind;
    event.level = levelNo;
    if (attemptOpen_) {
        event.seconds = int(std::lround(engine().Time().unscaledTime - attemptStartedAt_));
        event.moves = board_ ? board_->model.Moves() - movesAtStart_ : 0;
        event.toolsUsed = std::max(0, (tools ? tools->toolsUsed : toolsAtStart_) - toolsAtStart_);
    }
    levelEvents->Record(event);
}

void GameManager::EndAttempt(LevelEventKind kind) {
    if (!attemptOpen_) return;
    Report(kind);
    attemptOpen_ = false;
}

void GameManager::Start() {
    engine().Time().timeScale = 1;
    engine().Time().targetFrameRate = TargetFrameRate;
    skipLevelCoinAmount = DefaultSkipLevelCoinAmount;
    // A stored index below the first level (an older build's developer key could store one)
    // plays the first level.
    levelNo = std::max(0, Progress::Of(engine()).Level());
    if (FindLevelSpawner()) {
        ConnectBoard();
        BuildLevel();
    }
    if (reloadButton) reloadButton->SetActive(false);
    UpdateLevelLabels();
    // The store replaced a damaged file this run: say so once; saving goes on.
    if (host::PlayerPrefs::Store().TakeDamageNotice()) ShowToast(ProgressUnreadableToast);
}

// A level that cannot be read builds nothing; the player is told, and the screen with its
// buttons stays up.
void GameManager::BuildLevel() {
    // The spawner is used without a null check, so callers must have found one first, as Start and
    // ReloadCurrentLevelWithoutSceneLoad do.
    LevelSpawner* spawner = levelSpawner.get();
    spawner->SpawnLevel(levelNo);
    if (!spawner->levelData) ShowToast(LevelUnreadableToast);
}

void GameManager::ConnectBoard() {
    if (board_ || !levelSpawner->Board()) return;
    board_ = levelSpawner->Board();
    host::Ref<GameManager> self(this);
    boardSubscription_ = board_->events.Subscribe([self](BoardOutcome outcome) {
        if (self) self->HearBoard(outcome);
    });
    TellBoard();
}

void GameManager::HearBoard(BoardOutcome outcome) {
    if (outcome == BoardOutcome::Won) Win();
    if (outcome == BoardOutcome::Lost) Retry();
}

void GameManager::TellBoard() {
    if (!board_) return;
    board_->model.AllowTaps(gameStarted);
    board_->model.HoldFailCheck(isReviveProcessing);
}

void GameManager::SetGameStarted(bool started) {
    gameStarted = started;
    TellBoard();
}

void GameManager::SetReviveProcessing(bool processing) {
    isReviveProcessing = processing;
    TellBoard();
}

void GameManager::Update() {
    if (DeveloperKeys::Enabled(engine())) HandleDeveloperKeys();
}

LevelSpawner* GameManager::FindLevelSpawner() {
    // The engine is searched just while the reference is empty; a spawner that is already assigned
    // is kept.
    if (!levelSpawner) levelSpawner = engine().FindObjectOfType<LevelSpawner>();
    return levelSpawner.get();
}

void GameManager::ShowToast(const std::string& message) {
    if (toast) toast->ShowToast(message);
}

void GameManager::PlaySound(const char* clip) {
    if (audio) audio->Play(clip);
}

GameplayToolManager* GameManager::Tools() const {
    return tools.get();
}

void GameManager::PlayClickSound() {
    PlaySound("Click");
}

void GameManager::UpdateLevelLabels() {
    // The index counts from 0 and the labels from 1: index 0 reads "Level 1".
    const std::string number = std::to_string(levelNo + 1);
    if (levelText) levelText->text = "Level " + number;
    if (startLevelButtonText) startLevelButtonText->text = "LEVEL " + number;
    if (skipPriceText) skipPriceText->text = std::to_string(skipLevelCoinAmount);
}

int GameManager::GetMaxLevelIndex() {
    LevelSpawner* spawner = FindLevelSpawner();
    if (spawner && spawner->LevelCount() > 0) return spawner->LevelCount() - 1;
    // With no spawner or no levels, the current level counts as the last one, which makes
    // SkipLevel refuse instead of charging for a level that is not there.
    return levelNo;
}

bool GameManager::CanRevive() const {
    return coins && coins->collectedCoins >= GameplayToolConfig::ReviveCost;
}

void GameManager::PopIn(host::GameObject* panel) {
    if (!panel) return;
    panel->SetActive(true);
    panel->transform()->SetAsLastSibling();
    // Past full size and back: the panel lands rather than stops.
    host::Tween::Scale(panel->transform(), host::Vec3{1, 1, 1}, PanelPopDuration)
        .SetEase(host::Ease::OutBack);
}

void GameManager::HidePanel(host::GameObject* panel) {
    if (!panel || !panel->activeSelf()) return;
    panel->SetActive(false);
    if (panelHidden) panelHidden(*panel);
}

void GameManager::StartGame() {
    PlayClickSound();
    SetGameStarted(true);
    if (!attemptOpen_) {
        BeginAttempt();
        Report(LevelEventKind::Start);
    }
    HidePanel(startPanel.get());
    if (reloadButton) reloadButton->SetActive(true);
    if (auto* tools = Tools()) tools->RefreshToolAvailabilityState();
}

void GameManager::Win() {
    if (isRetry && !isReviveProcessing) return;
    if (!isWin) {
        KeepWin();
        EndAttempt(LevelEventKind::Win);
    }
    isWin = true;
    Invoke("InvokeWinGame", WinDelay);
}

// A win is kept the moment it is decided: the coins the win panel will show are credited and
// the next level is stored now, so closing the window, reloading or a quick Next can neither
// lose them nor let the won level be played for its reward again. The panel only shows them.
void GameManager::KeepWin() {
    if (levelNo < GetMaxLevelIndex())
        Progress::Of(engine()).SaveLevel(levelNo + 1, ProgressReason::LevelCompleted);
    if (ShowsWinPanel() && coins) coins->AddCoinsShownLater(CoinsAnimation::PileCoins);
}

bool GameManager::ShowsWinPanel() const {
    return levelNo < ComingSoonLevelIndex;
}

void GameManager::InvokeWinGame() {
    PlaySound("Win");
    if (auto* tools = Tools()) tools->HandleWinStateChanged();
    PopIn(ShowsWinPanel() ? winPanel.get() : commingSoonPanel.get());
}

void GameManager::Retry() {
    if (isWin) return;
    if (!hasGameFailed && attemptOpen_) Report(LevelEventKind::Fail);
    isRetry = true;
    hasGameFailed = true;
    Invoke("InvokeRetryGame", RetryDelay);
}

void GameManager::InvokeRetryGame() {
    PlaySound("Retry");
    PopIn(retryPanel.get());
    if (auto* tools = Tools()) tools->HandleFailureStateChanged(true);
}

// A revive that cannot change the loss is neither offered nor sold.
void GameManager::Revive() {
    auto* tools = Tools();
    if (!tools || !tools->ReviveCanChangeOutcome()) return;
    if (!coins || !coins->TrySpendCoins(GameplayToolConfig::ReviveCost)) return;
    Report(LevelEventKind::Revive);
    SetReviveProcessing(true);
    HidePanel(retryPanel.get());
    tools->HandleFailureStateChanged(false);
    isRetry = false;
    hasGameFailed = false;
    Invoke("ExecuteReviveFreeCollect", ReviveCollectDelay);
}

void GameManager::ExecuteReviveFreeCollect() {
    auto* tools = Tools();
    if (!tools) {
        SetReviveProcessing(false);
        return;
    }
    host::Ref<GameManager> self(this);
    tools->TryForceCollect(GameplayToolConfig::ReviveFreeCollectMaxCount, [self] {
        if (self) self->SetReviveProcessing(false);
    });
}

// After a win the next level is stored already and Next only moves on; from a level not won
// (the developer key) it stores the following one first.
void GameManager::Next() {
    PlayClickSound();
    if (!isWin) Progress::Of(engine()).SaveLevel(levelNo + 1, ProgressReason::LevelCompleted);
    engine().LoadScene(0);
}

void GameManager::Reload() {
    PlayClickSound();
    EndAttempt(LevelEventKind::Retry);
    engine().LoadScene(engine().ActiveSceneIndex());
}

void GameManager::SkipLevel() {
    PlayClickSound();
    FindLevelSpawner();
    if (levelNo >= GetMaxLevelIndex()) {
        ShowToast("More Levels Coming Soon");
        return;
    }
    if (!coins) {
        ShowToast(CoinsManager::NotEnoughCoinsText);
        return;
    }
    if (coins->collectedCoins < skipLevelCoinAmount) {
        coins->RefuseForWantOfCoins();
        return;
    }
    coins->LessCoins(skipLevelCoinAmount);
    if (!attemptOpen_) BeginAttempt(); // skipped from the start panel
    EndAttempt(LevelEventKind::Skip);
    levelNo += 1;
    Progress::Of(engine()).SaveLevel(levelNo, ProgressReason::LevelSkipped);
    ReloadCurrentLevelWithoutSceneLoad();
    ShowFloatingText(LevelSkippedToast);
    PlaySound("Buy");
}

void GameManager::ReloadCurrentLevelWithoutSceneLoad() {
    LevelSpawner* spawner = levelSpawner.get();
    if (!spawner) {
        engine().LoadScene(0);
        return;
    }
    CancelInvoke("InvokeWinGame");
    CancelInvoke("InvokeRetryGame");
    CancelInvoke("ExecuteReviveFreeCollect");
    isRetry = hasGameFailed = isReviveProcessing = gameStarted = isWin = false;
    TellBoard();
    for (host::GameObject* panel :
         {retryPanel.get(), winPanel.get(), commingSoonPanel.get(), spinWheelPanel.get()})
        if (panel) panel->SetActive(false);
    if (startPanel) startPanel->SetActive(true);
    if (reloadButton) reloadButton->SetActive(false);
    spawner->ClearSpawnedLevel();
    BuildLevel();
    UpdateLevelLabels();
    if (auto* tools = Tools()) {
        tools->HandleFailureStateChanged(false);
        tools->RefreshToolAvailabilityState();
        tools->UpdateToolButtonUI();
    }
}

void GameManager::ResetGame() {
    Progress::Of(engine()).ResetAll();
    // The balance lives on in memory across the scene load; start it over from the now empty
    // store so the reset really resets it.
    if (coins) coins->ResetBalance();
    engine().LoadScene(0);
}

void GameManager::OpenScene(int index) {
    PlayClickSound();
    if (index >= 0 && index < engine().SceneCount()) {
        engine().LoadScene(index);
        return;
    }
    ShowToast("Scene Not Added");
    host::Log::Error("Scene with build index " + std::to_string(index) +
                     " is not added to Build Settings.");
}

void GameManager::SetActiveSpinWheelPanel(bool val) {
    PlayClickSound();
    if (!val) {
        HidePanel(spinWheelPanel.get());
        return;
    }
    if (spinWheelPanel) spinWheelPanel->SetActive(true);
}

void GameManager::ShowFloatingText(const std::string& message) {
    if (floatingText)
        floatingText(message);
    else
        ShowToast(message);
}

void GameManager::OpenSettingView() {
    PlayClickSound();
    if (openSettingView) openSettingView();
}

void GameManager::HandleDeveloperKeys() {
    using host::Input;
    using host::Key;
    if (Input::GetKeyDown(Key::T)) engine().Time().timeScale = 1;
    if (Input::GetKeyDown(Key::P)) Progress::Of(engine()).ClearAll();
    if (Input::GetKeyDown(Key::R)) engine().LoadScene(engine().ActiveSceneIndex());
    if (Input::GetKeyDown(Key::N)) Next();
    if (Input::GetKeyDown(Key::M)) {
        Progress::Of(engine()).StoreLevel(levelNo + DeveloperLevelJump);
        engine().LoadScene(0);
    }
    if (Input::GetKeyDown(Key::B)) {
        levelNo = std::max(0, levelNo - 1);
        Progress::Of(engine()).StoreLevel(levelNo);
        engine().LoadScene(0);
    }
    if (Input::GetKeyDown(Key::C) && coins) coins->AddCoins(DeveloperCoinGift);
}

} // namespace tangle
