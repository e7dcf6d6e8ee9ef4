// ScrollRect: a scroll view. `content` moves inside `viewport` (default: this element) when
// the pointer drags it or the wheel turns over it, horizontally and/or vertically.
// Clamped movement never lets the content's edges come inside the viewport; Elastic lets a
// drag pull past an edge with resistance and springs back over `elasticity` seconds;
// Unrestricted does neither. After a drag the content coasts with inertia. Content smaller
// than the viewport stays put, aligned by its pivot.
//
// normalizedPosition is (0, 0) at the bottom-left and (1, 1) at the top-right of the scroll
// range, so verticalNormalizedPosition = 1 shows the top of the content.
#pragma once

#include "host/objects/Component.h"
#include "host/ui/events/EventHandlers.h"
#include "host/ui/events/UiEvent.h"
#include "host/ui/tree/Rect.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

class ScrollRect : public ComponentOf<ScrollRect>,
                   public IPointerDownHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    UiEvent<Vec2> onValueChanged;

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
    Vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }

    // Springs back, coasts and reports changes (the layout pass calls it every frame).
    void UpdateAfterLayout();

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

  private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
    };
    RectTransform* view() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    // How far the content must move, after moving by delta, to be back in bounds.
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentPosition(Vec2 p);
    void SetNormalizedPosition(float v, int axis);
    Vec2 contentPosition() const;

    Vec2 velocity_{};
    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 previousPosition_{};
    Vec2 reportedPosition_{};
    bool reported_ = false;
};

} // namespace host::ui
