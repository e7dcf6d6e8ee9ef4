/*
 * Shows start-up progress in one view at a time, which an instance slot keeps reachable for the
 * static calls. OpenView loads the view, and Awake builds or finds its elements, wires the buttons
 * and sets the first texts. Report changes only the target and the status, and passes them to
 * listeners kept on the engine; each Update moves the bar part of the way there. ShowError swaps
 * the progress elements for the error panel, and Retry or Play offline swaps them back before
 * running the stored action.
 */
#include "bus/loading/LoadingView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "bus/views/ViewManager.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/Slider.h"

namespace Bus {

namespace {

using host::ui::Placement;
using host::ui::Ui;
using ViewSlot = host::InstanceSlot<LoadingView>;

// Stored as a service of the engine rather than in the view, so listeners can be added before a
// view opens and stay when it closes.
struct StepListeners {
    std::vector<std::pair<int, LoadingView::StepListener>> listeners;
    int next = 0;
};

std::string TableText(const char* key) {
    return ConfigCtrl::GetStringByKey(key);
}

host::ui::Text* CardText(host::GameObject* parent, const char* name, host::Vec2 at, host::Vec2 size,
                         const std::string& text, int fontSize) {
    return Ui::Label(parent, name, Placement::At(at, size), text, fontSize);
}

host::ui::Button* CardButton(host::GameObject* parent, const char* name, host::Vec2 offset,
                             const std::string& label) {
    return Ui::Button(parent, name, Placement::At({0.5f, 0.5f}, {180, 52}, offset), label, {},
                      host::Color{0.22f, 0.45f, 0.82f, 1}, 22);
}

} // namespace

LoadingView* LoadingView::Instance() {
    return ViewSlot::Current();
}

LoadingView* LoadingView::OpenView() {
    if (LoadingView* open = Instance()) return open;
    ViewManager::RegisterClearedViewOf<LoadingView>();
    host::GameObject* view = ViewManager::LoadViewObj(ResourcePath, SortingOrder);
    LoadingView* made = view->GetComponent<LoadingView>();
    if (!made) made = view->AddComponent<LoadingView>();
    made->BuildFallbackIfNeeded();
    return made;
}

void LoadingView::CloseView() {
    if (LoadingView* open = Instance()) {
        // Emptying the slot first makes Instance() and Report treat the view as closed from here
        // on, whenever the object itself goes.
        ViewSlot::Release(open->engine(), open);
        ViewManager::CloseView(open->gameObject());
    }
}

void LoadingView::Report(float progress, const std::string& statusKey) {
    LoadingView* open = Instance();
    if (!open) return;
    open->SetProgress(progress);
    // An empty key keeps the earlier status, and listeners then hear that earlier text again with
    // the new target. A view without a status element passes them an empty string.
    if (!statusKey.empty()) open->SetStatusText(ConfigCtrl::GetStringByKey(statusKey));
    // Listeners get the clamped target, not the value the bar has reached: a report of 1.4 is
    // heard as 1 while the bar may still show less.
    if (auto* observers = open->engine().FindService<StepListeners>())
        for (const auto& [number, listener] : observers->listeners)
            listener(open->targetProgress, open->StatusText());
}

int LoadingView::AddStepListener(host::Engine& engine, StepListener listener) {
    StepListeners& observers = engine.Service<StepListeners>();
    // Numbers count up from 1 and are not given again after a removal, so the other listeners keep
    // theirs.
    observers.listeners.emplace_back(++observers.next, std::move(listener));
    return observers.next;
}

void LoadingView::RemoveStepListener(host::Engine& engine, int listener) {
    if (auto* observers = engine.FindService<StepListeners>())
        std::erase_if(observers->listeners,
                      [listener](const auto& entry) { return entry.first == listener; });
}

// The order matters: binding fills only the references that building left null, and wiring and the
// texts need the elements those two steps supply.
void LoadingView::Awake() {
    ViewSlot::Set(engine(), this);
    BuildFallbackIfNeeded();
    BindExistingReferencesIfNeeded();
    WireButtons();
    if (loadingText) loadingText->text = TableText(CustomLanguageKey::LoadingTitle);
    if (tipText) tipText->text = TableText(CustomLanguageKey::LoadingDefaultStatus);
    SetStatusText(TableText(CustomLanguageKey::LoadingDefaultStatus));
    targetProgress = 0;
    RefreshProgress(true);
}

void LoadingView::OnDestroy() {
    ViewSlot::Release(engine(), this);
}

void LoadingView::Update() {
    RefreshProgress(false);
}

// The progress bar stands for the whole interface: once it is set, a repeated call builds nothing,
// which lets both OpenView and Awake call this.
void LoadingView::BuildFallbackIfNeeded() {
    if (progressBar) return;
    host::GameObject* root = gameObject();
    auto* rect = host::ui::RectTransform::Of(root);
    Placement::Fill().ApplyTo(rect);
    auto* backdrop = root->GetComponent<host::ui::Image>();
    if (!backdrop) backdrop = root->AddComponent<host::ui::Image>();
    backdrop->color = {0.08f, 0.10f, 0.14f, 0.95f};

    auto* card = Ui::Panel(root, "Card", Placement::At({0.5f, 0.5f}, {760, 320}),
                           host::Color{1, 1, 1, 0.08f})
                     ->gameObject();
    loadingText = CardText(card, "LoadingText", {0.5f, 0.78f}, {620, 60},
                           TableText(CustomLanguageKey::LoadingTitle), 42);
    statusText = CardText(card, "Status", {0.5f, 0.53f}, {620, 50}, "", 28);
    percentText = CardText(card, "Percent", {0.5f, 0.36f}, {620, 40}, "0%", 26);
    tipText = CardText(card, "TipText", {0.5f, 0.12f}, {620, 36}, "", 20);
    host::ui::Slider* bar =
        Ui::Slider(card, "ProgressBar", Placement::At({0.5f, 0.22f}, {620, 30}), 0, 1, 0, false, 4);
    bar->transition = host::ui::Selectable::Transition::None;
    bar->interactable = false; // shows progress; the player does not drag it
    if (auto* fill = bar->gameObject()->FindComponentInDescendant<host::ui::Image>("Fill"))
        fill->color = {0.22f, 0.72f, 0.48f, 1};
    progressBar = bar;

    // Below the title, in the place of the status and the bar, which it hides while shown.
    host::ui::RectTransform* panel =
        Ui::Element(card, "ErrorPanel", Placement::Stretch({0, 0}, {1, 0.66f}));
    errorPanel = panel->gameObject();
    errorText = CardText(errorPanel.get(), "ErrorText", {0.5f, 0.8f}, {680, 40}, "", 26);
    errorTipText = CardText(errorPanel.get(), "ErrorTipText", {0.5f, 0.56f}, {680, 30}, "", 20);
    retryButton = CardButton(errorPanel.get(), "RetryButton", {-200, -60},
                             TableText(CustomLanguageKey::LoadingRetryButton));
    playOfflineButton = CardButton(errorPanel.get(), "PlayOfflineButton", {0, -60},
                                   TableText(CustomLanguageKey::LoadingPlayOfflineButton));
    quitButton = CardButton(errorPanel.get(), "QuitButton", {200, -60},
                            TableText(CustomLanguageKey::LoadingQuitButton));
    errorPanel->SetActive(false);
}

// Looks elements up by name and leaves references that are already set alone. An element that is
// not found stays null, and the methods that use it test for that, so a template may leave parts
// out.
void LoadingView::BindExistingReferencesIfNeeded() {
    host::GameObject* root = gameObject();
    auto text = [&](const char* first, const char* second = nullptr) {
        host::ui::Text* found = root->FindComponentInDescendant<host::ui::Text>(first);
        if (!found && second) found = root->FindComponentInDescendant<host::ui::Text>(second);
        return found;
    };
    if (!progressBar) progressBar = root->GetComponentInChildren<host::ui::Slider>(true);
    if (!loadingText) loadingText = text("LoadingText", "Title");
    if (!statusText) statusText = text("StatusText", "Status");
    if (!percentText) percentText = text("PercentText");
    if (!tipText) tipText = text("TipText");
    if (host::Transform* panel = root->transform()->FindDescendant("ErrorPanel");
        !errorPanel && panel)
        errorPanel = panel->gameObject();
    if (!errorText) errorText = text("ErrorText");
    if (!errorTipText) errorTipText = text("ErrorTipText");
    if (!retryButton)
        retryButton = root->FindComponentInDescendant<host::ui::Button>("RetryButton");
    if (!playOfflineButton)
        playOfflineButton = root->FindComponentInDescendant<host::ui::Button>("PlayOfflineButton");
    if (!quitButton) quitButton = root->FindComponentInDescendant<host::ui::Button>("QuitButton");
}

void LoadingView::WireButtons() {
    host::Ref<LoadingView> self(this);
    auto wire = [&](host::ui::Button* button, void (LoadingView::*handler)()) {
        if (!button) return;
        // Clearing first leaves exactly one handler however often this runs, and drops listeners
        // the button already had.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self, handler] {
            if (self) (self.get()->*handler)();
        });
    };
    wire(retryButton.get(), &LoadingView::OnRetryClicked);
    wire(playOfflineButton.get(), &LoadingView::OnPlayOfflineClicked);
    wire(quitButton.get(), &LoadingView::OnQuitClicked);
}

void LoadingView::SetProgress(float progress) {
    targetProgress = std::clamp(progress, 0.f, 1.f);
}

void LoadingView::SetStatusText(const std::string& text) {
    if (statusText) statusText->text = text;
}

const std::string& LoadingView::StatusText() const {
    static const std::string none;
    return statusText ? statusText->text : none;
}

void LoadingView::RefreshProgress(bool immediate) {
    if (!progressBar) return;
    // An immediate step of 1 spans the whole range from 0 to 1, so any gap closes in one call.
    float step = immediate ? 1.f : ProgressPerSecond * engine().Time().unscaledDeltaTime;
    float gap = targetProgress - displayedProgress;
    // The last step lands exactly on the target instead of swinging around it. With 0.1 s since
    // the last frame the step is 0.09: from 0.50 towards 1.0 the bar goes to 0.59, while a target
    // of 0.55 is within the step and is taken over as it is.
    displayedProgress =
        std::fabs(gap) <= step ? targetProgress : displayedProgress + (gap > 0 ? step : -step);
    progressBar->SetValueWithoutNotify(displayedProgress);
    // Rounds to the nearest whole percent, so a float just below 0.59 still reads 59%, where a
    // plain cast would give 58.
    if (percentText)
        percentText->text =
            std::to_string(static_cast<int>(std::nearbyint(displayedProgress * 100.f))) + "%";
}

// Each call replaces all three actions, so one left out does not keep its value from an earlier
// error. The message is shown as given, while the tip comes from the text table.
void LoadingView::ShowError(const std::string& message, std::function<void()> retryAction,
                            std::function<void()> quitAction,
                            std::function<void()> playOfflineAction) {
    onRetry = std::move(retryAction);
    onQuit = std::move(quitAction);
    onPlayOffline = std::move(playOfflineAction);
    if (errorPanel) errorPanel->SetActive(true);
    ShowProgress(false);
    if (errorText) errorText->text = message;
    if (errorTipText) errorTipText->text = TableText(CustomLanguageKey::LoadingErrorTip);
    if (playOfflineButton) playOfflineButton->gameObject()->SetActive(bool(onPlayOffline));
}

bool LoadingView::IsErrorShown() const {
    return errorPanel && errorPanel->activeSelf();
}

// A part that sits on the view's own object is skipped: deactivating that object would hide the
// whole view, the error panel included.
void LoadingView::ShowProgress(bool shown) {
    for (host::Component* part : {static_cast<host::Component*>(progressBar.get()),
                                  static_cast<host::Component*>(statusText.get()),
                                  static_cast<host::Component*>(percentText.get()),
                                  static_cast<host::Component*>(tipText.get())})
        if (part && part->gameObject() != gameObject()) part->gameObject()->SetActive(shown);
}

// The panel is closed before the action runs; closing it afterwards would hide an error that the
// action itself had brought up.
void LoadingView::OnRetryClicked() {
    if (errorPanel) errorPanel->SetActive(false);
    ShowProgress(true);
    if (onRetry) onRetry();
}

void LoadingView::OnPlayOfflineClicked() {
    if (errorPanel) errorPanel->SetActive(false);
    ShowProgress(true);
    if (onPlayOffline) onPlayOffline();
}

// Unlike the other two buttons, this one leaves the panel as it is. The application quits even
// when no quit action was given.
void LoadingView::OnQuitClicked() {
    if (onQuit) onQuit();
    host::Device::Of(engine()).Quit();
}

} // namespace Bus
