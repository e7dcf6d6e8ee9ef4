#include "app/effects/ScreenTransitions.h"

#include "app/Look.h"
#include "app/effects/FadeAway.h"
#include "app/effects/FadeIn.h"
#include "game/flow/GameManager.h"
#include "host/objects/GameObject.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"

namespace tangle {

namespace {

using host::ui::Placement;
using host::ui::Ui;

constexpr float LeaveDuration = 0.22f;
constexpr float CardEndScale = 0.88f;
constexpr float DarkFadeDuration = 0.35f;
// Above the level screen's interface, below the toast and the online layer's views.
constexpr int SceneFadeSortingOrder = 1400;

host::GameObject* Child(host::GameObject& parent, const char* name) {
    for (host::Transform* child : parent.transform()->children())
        if (child->gameObject()->name() == name) return child->gameObject();
    return nullptr;
}

// What dims the screen behind a panel: its own fill, or its backdrop's.
const host::ui::Image* DimOf(host::GameObject& panel) {
    if (auto* own = panel.GetComponent<host::ui::Image>()) return own;
    if (host::GameObject* backdrop = Child(panel, "Backdrop"))
        return backdrop->GetComponent<host::ui::Image>();
    return nullptr;
}

} // namespace

// Only the dim fades: a card built of overlapping pieces would show its seams half-faded, so
// it pops in whole.
void FadeInWhenShown(host::GameObject& panel) {
    host::GameObject* backdrop = Child(panel, "Backdrop");
    host::GameObject& fading = backdrop ? *backdrop : panel;
    if (!fading.GetComponent<FadeIn>()) fading.AddComponent<FadeIn>();
}

void ShowPanelLeaving(host::GameObject& panel) {
    host::Transform* canvas = panel.transform()->parent();
    host::GameObject* card = Child(panel, "Card");
    // Only card panels leave visibly; the start panel's light dim simply lifts with the start.
    if (!canvas || !card) return;
    auto ghost = Ui::Element(canvas->gameObject(), "PanelLeaving", Placement::Fill());
    ghost->gameObject()->AddComponent<FadeAway>()->duration = LeaveDuration;
    if (const host::ui::Image* dim = DimOf(panel))
        Ui::Panel(ghost, "Dim", Placement::Fill(), dim->color).PassThrough();
    // One rounded piece, so nothing overlaps itself while it fades.
    auto* rect = host::ui::RectTransform::Of(card);
    auto leaving =
        Ui::Panel(ghost, "Card", Placement::At({0.5f, 0.5f}, rect->sizeDelta()), look::CardColor)
            .Rounded()
            .PassThrough();
    auto* shrink = leaving->gameObject()->AddComponent<FadeAway>();
    shrink->duration = LeaveDuration;
    shrink->endScale = CardEndScale;
}

void ShowPanelsLeaving(GameManager& flow) {
    flow.panelHidden = [](host::GameObject& panel) { ShowPanelLeaving(panel); };
}

void FadeUpFromDark() {
    auto canvas = Ui::Canvas("SceneFade", SceneFadeSortingOrder, false);
    Ui::Panel(canvas->gameObject(), "Dark", Placement::Fill(), host::Color(0.01f, 0.01f, 0.03f, 1))
        .PassThrough();
    canvas->gameObject()->AddComponent<FadeAway>()->duration = DarkFadeDuration;
}

} // namespace tangle
