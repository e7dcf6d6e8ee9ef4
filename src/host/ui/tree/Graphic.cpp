/*
 * Computes an element's drawn colour on demand from its own colour, two timed fades and the groups
 * above it. Nothing ticks the fades: each stores its ends and start time, and is evaluated against
 * the unscaled clock when read.
 */
#include "host/ui/tree/Graphic.h"
#include "host/ui/tree/ComponentCast.h"

#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

RectTransform* Graphic::rectTransform() const {
    return RectTransform::Of(gameObject());
}

Canvas* Graphic::canvas() const {
    return FindComponentInParent<Canvas>(gameObject());
}

double Graphic::Now() const {
    return engine().Time().unscaledTime;
}

Color Graphic::Fade::At(double now) const {
    // A zero duration means the target holds at once, and it must not reach the division.
    if (duration <= 0) return to;
    float t = Clamp01(float((now - start) / duration));
    return Color::Lerp(from, to, t);
}

void Graphic::CrossFadeColor(Color target, float duration) {
    double now = Now();
    // Starting from the value at this moment lets a new fade interrupt a running one without a
    // jump.
    tint_ = {tint_.At(now), target, now, duration};
}

void Graphic::CrossFadeAlpha(float alpha, float duration) {
    double now = Now();
    // Only the alpha of this fade is read, so its white channels are filler.
    alpha_ = {alpha_.At(now), Color{1, 1, 1, alpha}, now, duration};
}

Color Graphic::tintColor() const {
    return tint_.At(Now());
}

float Graphic::fadeAlpha() const {
    return alpha_.At(Now()).a;
}

Color Graphic::DrawColor() const {
    Color c = color * tintColor();
    c.a *= fadeAlpha() * CanvasGroup::Combined(gameObject()).alpha;
    return c;
}

bool Graphic::IsRaycastLocationValid(Vec2) const {
    return true;
}

} // namespace host::ui
