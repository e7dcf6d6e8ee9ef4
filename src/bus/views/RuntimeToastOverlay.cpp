/*
 * Shows a message on a panel that is built on demand and kept for reuse. Show makes sure the
 * current engine has an overlay, then hands the message to it; ShowMessage makes the panel visible
 * and starts the task that hides it again. Hiding only sets the group's alpha to 0, so the objects
 * stay in place for the next message.
 */
#include "bus/views/RuntimeToastOverlay.h"

#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/tree/CanvasScaler.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"

namespace Bus {

namespace {

// Used as both the minimum and maximum anchor, so the panel keeps its fixed size around one point:
// on a 1080 × 1920 layout its centre is at x 540, y 384.
constexpr host::Vec2 PanelAnchor{0.5f, 0.2f};
constexpr host::Vec2 PanelSize{760, 120};
constexpr host::Color PanelColor{0, 0, 0, 0.78f};
constexpr int MessageFontSize = 30;

// Zero offsets make the rectangle match its anchors exactly. Inside the 760 × 120 panel, anchors
// 0.08 to 0.92 and 0.15 to 0.85 give the text 638.4 × 84.
host::ui::RectTransform* Stretch(host::GameObject* object, host::Vec2 min, host::Vec2 max) {
    auto* rect = host::ui::RectTransform::Of(object);
    rect->SetAnchors(min, max);
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    return rect;
}

} // namespace

RuntimeToastOverlay* RuntimeToastOverlay::Instance() {
    return host::InstanceSlot<RuntimeToastOverlay>::Current();
}

RuntimeToastOverlay* RuntimeToastOverlay::Instance(const host::Engine& engine) {
    return host::InstanceSlot<RuntimeToastOverlay>::In(engine);
}

void RuntimeToastOverlay::Show(const std::string& message) {
    if (message.empty()) return;
    EnsureInstance();
    RuntimeToastOverlay* overlay = Instance();
    // Without a current engine nothing can be built, so the message goes to the log instead.
    if (!overlay) {
        host::Log::Info(message);
        return;
    }
    overlay->ShowMessage(message);
}

void RuntimeToastOverlay::EnsureInstance() {
    if (Instance() || !host::Engine::CurrentOrNull()) return;
    auto* root = host::GameObject::Create("RuntimeToastOverlay");
    root->engine().DontDestroyOnLoad(root);
    host::ui::RectTransform::Of(root);
    auto* canvas = root->AddComponent<host::ui::Canvas>();
    canvas->renderMode = host::ui::Canvas::RenderMode::ScreenSpaceOverlay;
    canvas->overrideSorting = true;
    canvas->sortingOrder = SortingOrder;
    root->AddComponent<host::ui::CanvasScaler>(); // 1080 × 1920, match 0.5
    // No raycaster: the overlay never takes input.

    auto* panel = host::GameObject::Create("Panel", root->transform());
    auto* panelRect = host::ui::RectTransform::Of(panel);
    panelRect->SetAnchors(PanelAnchor, PanelAnchor);
    panelRect->SetPivot({0.5f, 0.5f});
    panelRect->SetSizeDelta(PanelSize);
    panelRect->SetAnchoredPosition({0, 0});
    auto* background = panel->AddComponent<host::ui::Image>();
    background->color = PanelColor;
    background->raycastTarget = false;
    auto* group = panel->AddComponent<host::ui::CanvasGroup>();
    // Starts invisible, because the overlay may be created before there is a message.
    group->alpha = 0;

    auto* message = host::GameObject::Create("Message", panel->transform());
    Stretch(message, {0.08f, 0.15f}, {0.92f, 0.85f});
    auto* text = message->AddComponent<host::ui::Text>();
    text->font = host::ui::Text::DefaultFont;
    text->fontSize = MessageFontSize;
    text->alignment = host::ui::TextAnchor::MiddleCenter;
    text->horizontalOverflow = host::ui::HorizontalWrapMode::Wrap;
    text->verticalOverflow = host::ui::VerticalWrapMode::Overflow;
    text->color = host::Color(1, 1, 1, 1);
    text->raycastTarget = false;

    auto* overlay = root->AddComponent<RuntimeToastOverlay>();
    overlay->messageText = text;
    overlay->canvasGroup = group;
    // Registered last, so Instance() hands out an overlay whose text and group are already set.
    host::InstanceSlot<RuntimeToastOverlay>::Set(root->engine(), overlay);
}

void RuntimeToastOverlay::ShowMessage(const std::string& message) {
    if (!messageText || !canvasGroup) return;
    messageText->text = message;
    canvasGroup->alpha = 1;
    // The earlier timer must end first; otherwise a message shown 1.5 s after another would vanish
    // after only 0.5 s.
    hideTask_.Stop();
    hideTask_ = StartTask(HideAfterDelay());
}

host::Task RuntimeToastOverlay::HideAfterDelay() {
    co_await host::Wait::RealSeconds(HideAfterSeconds);
    if (canvasGroup) canvasGroup->alpha = 0;
    // Drops the handle to this finishing task, so the next ShowMessage has no old timer to stop.
    hideTask_ = {};
}

} // namespace Bus
