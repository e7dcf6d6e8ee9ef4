// GameManager: the level flow around the board. It builds the saved level when the level
// screen is created, starts play, shows the win or retry panel when the board reports an
// outcome (it listens to the board's events, and tells the board whether taps count and
// whether a revive holds the fail check back), and advances, skips, revives, reloads or
// resets. Its public operations are the actions of the level screen's buttons. One per level
// screen, its engine's Instance().
#pragma once

#include <functional>
#include <string>

#include "game/board/model/BoardEvents.h"
#include "game/flow/LevelEventSink.h"
#include "game/save/Progress.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class Text;
}

namespace tangle {

class AudioManager;
class CoinsManager;
struct BoardContext;
class GameplayToolManager;
class LevelSpawner;
class Toast;

class GameManager : public host::ComponentOf<GameManager> {
  public:
    static constexpr int DefaultSkipLevelCoinAmount = 1500;
    static constexpr const char* LevelSkippedToast = "Level Skipped";
    static constexpr const char* LevelUnreadableToast = "Level Could Not Be Loaded";
    static constexpr const char* ProgressUnreadableToast = "Saved Progress Could Not Be Read";
    static constexpr const char* LevelKey = Progress::LevelKey;
    // Levels from this index on show the coming-soon panel instead of the win panel.
    static constexpr int ComingSoonLevelIndex = 839;
    // The pause between the board's win and the win panel: long enough to see the last roll
    // burst, short enough that the panel follows the last rope promptly (the board's final
    // payout already runs fast once no tap can change the outcome).
    static constexpr float WinDelay = 0.4f;
    static constexpr float RetryDelay = 0.5f;
    static constexpr float ReviveCollectDelay = 0.5f;
    static constexpr float PanelPopDuration = 0.5f;

    // The live level flow of the current engine, or of the given one; null when no level screen
    // is up.
    static GameManager* Instance();
    static GameManager* Instance(const host::Engine& engine);

    host::Ref<host::GameObject> retryPanel;
    host::Ref<host::GameObject> winPanel;
    host::Ref<host::GameObject> startPanel;
    host::Ref<host::GameObject> commingSoonPanel;
    host::Ref<host::GameObject> spinWheelPanel;
    host::Ref<host::GameObject> reloadButton;
    host::Ref<host::ui::Text> startLevelButtonText;
    host::Ref<host::ui::Text> levelText;
    host::Ref<host::ui::Text> skipPriceText; // the skip button's price, from skipLevelCoinAmount
    int skipLevelCoinAmount = DefaultSkipLevelCoinAmount;
    bool gameStarted = false;
    bool isWin = false;
    bool isRetry = false;
    int levelNo = 0;
    bool hasGameFailed = false;
    bool isReviveProcessing = false;
    host::Ref<LevelSpawner> levelSpawner;

    GameManager();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // Button actions.
    void StartGame();
    void Next();
    void Reload();
    void SkipLevel();
    void ResetGame();
    void OpenScene(int index);
    void SetActiveSpinWheelPanel(bool val);
    void OpenSettingView();
    void Revive();

    // Outcomes the board reports.
    void Win();
    void Retry();

    void ReloadCurrentLevelWithoutSceneLoad();
    void UpdateLevelLabels();
    void PlayClickSound();
    int GetMaxLevelIndex();
    bool CanRevive() const;
    bool IsReviveProcessing() const { return isReviveProcessing; }
    host::GameObject* GetRetryPanel() const { return retryPanel.get(); }

    // Delayed-call targets.
    void InvokeWinGame();
    void InvokeRetryGame();
    void ExecuteReviveFreeCollect();

    // How the settings button opens the settings view; the app installs it, since the view
    // belongs to the online layer. Without one the button only clicks.
    std::function<void()> openSettingView;
    // How a message floats above every view; the app installs the online layer's. Without one
    // the toast shows it.
    std::function<void(const std::string&)> floatingText;

    // Told of a panel the flow has just hidden, so the screen can show it leaving; the panel
    // is gone for play at once. The app installs it.
    std::function<void(host::GameObject& panel)> panelHidden;

    // The managers the flow uses, handed in by the screen that builds it; any may be absent.
    host::Ref<CoinsManager> coins;
    host::Ref<Toast> toast;
    host::Ref<AudioManager> audio;
    host::Ref<GameplayToolManager> tools;
    // Where the flow reports each attempt's start, end and turns (LevelEventSink.h); the app
    // hands it in. Without one nothing is recorded.
    LevelEventSink* levelEvents = nullptr;

  private:
    LevelSpawner* FindLevelSpawner();
    void ConnectBoard();
    void HearBoard(BoardOutcome outcome);
    // What the board must know of the flow: whether play has started, whether a revive runs.
    void TellBoard();
    void SetGameStarted(bool started);
    void SetReviveProcessing(bool processing);
    void KeepWin();
    bool ShowsWinPanel() const;
    void PopIn(host::GameObject* panel);
    void HidePanel(host::GameObject* panel);
    void HandleDeveloperKeys();
    void BuildLevel();
    void ShowToast(const std::string& message);
    void ShowFloatingText(const std::string& message);
    void PlaySound(const char* clip);
    GameplayToolManager* Tools() const;
    void BeginAttempt();
    void Report(LevelEventKind kind);
    // Reports the attempt's end, once.
    void EndAttempt(LevelEventKind kind);

    BoardContext* board_ = nullptr;
    BoardEvents::Subscription boardSubscription_ = 0;
    // The attempt at the level since its start: open until it is won, retried, skipped or quit.
    bool attemptOpen_ = false;
    double attemptStartedAt_ = 0; // unscaled seconds
    int movesAtStart_ = 0;
    int toolsAtStart_ = 0;
};

} // namespace tangle
