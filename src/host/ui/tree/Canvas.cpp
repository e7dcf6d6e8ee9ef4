#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/ComponentCast.h"

#include <cmath>

#include "host/device/Screen.h"
#include "host/ui/UiSystem.h"
#include "host/ui/tree/CanvasScaler.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

RectTransform* Canvas::rectTransform() const {
    return RectTransform::Of(gameObject());
}

bool Canvas::isRootCanvas() const {
    Transform* p = transform()->parent();
    return !p || !FindComponentInParent<Canvas>(p->gameObject());
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* c = FindComponent<Canvas>(p->gameObject())) root = c;
    return const_cast<Canvas*>(root);
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    return root == this ? scale_ : root->scaleFactor();
}

// The recursion ends at the nearest canvas above that sorts on its own; the sortingOrder of nested
// canvases passed on the way is ignored.
int Canvas::EffectiveSortingOrder() const {
    if (SortsOnItsOwn()) return sortingOrder;
    Transform* p = transform()->parent();
    Canvas* above = p ? FindComponentInParent<Canvas>(p->gameObject()) : nullptr;
    return above ? above->EffectiveSortingOrder() : sortingOrder;
}

void Canvas::FitToScreen() {
    if (!isRootCanvas() || renderMode != RenderMode::ScreenSpaceOverlay) {
        // Drops the scale of an earlier fit when the canvas has since been nested or switched to
        // world space.
        scale_ = 1;
        return;
    }
    Vec2 screen{float(Screen::width()), float(Screen::height())};
    auto* scaler = FindComponent<CanvasScaler>(gameObject());
    float s = scaler && scaler->enabled() ? scaler->ScaleFor(screen) : 1.f;
    // Written this way round, the test also catches NaN before the divisions below.
    if (!(s > 0)) s = 1;
    scale_ = s;
    RectTransform* r = rectTransform();
    // With both anchors at one point the size delta is the whole size: a 540 × 960 screen at scale
    // 0.5 gives 1080 × 1920 units centred at (270, 480). The position is set after these calls
    // because they can move the Transform to keep anchoredPosition.
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta({screen.x / s, screen.y / s});
    transform()->SetLocalPosition({screen.x / 2, screen.y / 2, 0});
    transform()->SetLocalRotation(Quat::Identity());
    transform()->SetLocalScale({s, s, s});
}

void Canvas::Awake() {
    creationOrder_ = UiSystem::Of(engine()).NextCreationOrder();
}

void Canvas::OnEnable() {
    // Fitted in the next layout pass (or by FitToScreen), so a canvas made in code can still be
    // switched to world space before it is moved onto the screen.
    UiSystem::Of(engine()).Add(this);
}

void Canvas::OnDisable() {
    UiSystem::Of(engine()).Remove(this);
}

} // namespace host::ui
