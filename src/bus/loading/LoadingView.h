// LoadingView: covers the screen while the application starts: title, status line, a progress
// bar whose percentage glides towards the reported value (at most 90 % of the bar per real
// second, up or down), a tip line, and an error panel, hidden until ShowError, with "Retry",
// "Play offline" (when offered) and "Quit". Opened from the template "UI/LoadingView" on the
// shared view layer at sorting order 2000; without a template (or one without a progress bar)
// it builds its own interface. The start-up reports steps through Report, which observers
// (the headless start, tests) can follow.
#pragma once

#include <functional>
#include <string>

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class Button;
class Slider;
class Text;
} // namespace host::ui

namespace Bus {

class LoadingView : public host::ComponentOf<LoadingView> {
  public:
    static constexpr const char* ResourcePath = "UI/LoadingView";
    static constexpr int SortingOrder = 2000;
    static constexpr float ProgressPerSecond = 0.9f;

    // One step the open view received: its target progress and its status text.
    using StepListener = std::function<void(float progress, const std::string& status)>;

    static LoadingView* OpenView();
    static void CloseView();
    static LoadingView* Instance();
    // With the view open: target progress (clamped) and, for a non-empty key, the key's text
    // as status; observers hear the step. With the view closed: nothing.
    static void Report(float progress, const std::string& statusKey);
    // Returns the listener's number, for RemoveStepListener.
    static int AddStepListener(host::Engine& engine, StepListener listener);
    static void RemoveStepListener(host::Engine& engine, int listener);

    host::Ref<host::ui::Slider> progressBar;
    host::Ref<host::ui::Text> loadingText, statusText, percentText, tipText;
    host::Ref<host::GameObject> errorPanel;
    host::Ref<host::ui::Text> errorText, errorTipText;
    host::Ref<host::ui::Button> retryButton, playOfflineButton, quitButton;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void SetProgress(float progress);
    void SetStatusText(const std::string& text);
    // The error panel with its message; each button runs its action (Quit then quits). The
    // "Play offline" button shows only when playOfflineAction is given.
    void ShowError(const std::string& message, std::function<void()> retryAction,
                   std::function<void()> quitAction, std::function<void()> playOfflineAction = {});
    bool IsErrorShown() const;

    void OnRetryClicked();
    void OnPlayOfflineClicked();
    void OnQuitClicked();

    float TargetProgress() const { return targetProgress; }
    float DisplayedProgress() const { return displayedProgress; }
    const std::string& StatusText() const;

  private:
    void BuildFallbackIfNeeded();
    void BindExistingReferencesIfNeeded();
    void WireButtons();
    void RefreshProgress(bool immediate);
    // The status, bar, percentage and tip; hidden while the error panel takes their place.
    void ShowProgress(bool shown);

    std::function<void()> onRetry, onQuit, onPlayOffline;
    float targetProgress = 0;
    float displayedProgress = 0;
};

} // namespace Bus
