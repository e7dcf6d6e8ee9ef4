// Graphic: the base of everything an interface element draws (Image, Text). It carries the
// colour, whether the pointer can hit it (raycastTarget), and the transient tint and fade that
// selectables and toggles put on it. The colour that is drawn is
//   color × tint × (fade alpha) × (alpha of the enclosing CanvasGroups).
// Tints and fades move in real time, so a paused game still shows pressed buttons.
#pragma once

#include "host/Math.h"
#include "host/objects/Component.h"
#include "host/ui/tree/Rect.h"

namespace host::ui {

class Canvas;
class RectTransform;

class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest canvas above the element, or nullptr.
    Canvas* canvas() const;

    // Moves the tint to `target` over `duration` seconds of real time (at once for 0).
    void CrossFadeColor(Color target, float duration);
    // Moves the fade alpha to `alpha` over `duration` seconds of real time.
    void CrossFadeAlpha(float alpha, float duration);
    Color tintColor() const;
    float fadeAlpha() const;
    // What is drawn: colour, tint, fade and the groups' alpha.
    Color DrawColor() const;

    // Whether a point of the element's rectangle (local units) counts as a hit.
    virtual bool IsRaycastLocationValid(Vec2 local) const;

  private:
    struct Fade {
        Color from, to;
        double start = 0;
        float duration = 0;
        Color At(double now) const;
    };
    double Now() const;
    Fade tint_{Color::White(), Color::White()};
    Fade alpha_{Color::White(), Color::White()};
};

} // namespace host::ui
