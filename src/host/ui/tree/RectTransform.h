// RectTransform: the rectangle of an interface element, placed inside its parent's rectangle.
//
// anchorMin/anchorMax are fractions of the parent's rectangle; the element's corners sit at
// the anchors plus offsetMin/offsetMax. Equivalently, with pivot (a fraction of the element's
// own rectangle) the pivot sits at the anchor reference point plus anchoredPosition, and
// sizeDelta is the size beyond the distance between the anchors. All values are in the local
// units of the parent (for a screen-space canvas: canvas units, reference 1080 × 1920).
//
// The object's Transform stays the one source of truth for position (so tweens and world
// positions work unchanged): its local position is the pivot, relative to the parent's pivot.
// anchoredPosition is read from it; when a parent's rectangle changes, children keep their
// anchoredPosition and their Transform follows. A copy (Instantiate) keeps the original's
// anchoredPosition under its new parent unless it was explicitly moved before first use.
#pragma once

#include <array>

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "host/ui/tree/Rect.h"

namespace host::ui {

class Canvas;

class RectTransform : public ComponentOf<RectTransform> {
  public:
    enum class Edge { Left, Right, Top, Bottom };
    enum class Axis { Horizontal = 0, Vertical = 1 };

    RectTransform() = default;
    RectTransform(const RectTransform& other);

    // The element's rectangle component, added when the object has none yet.
    static RectTransform* Of(GameObject* object);

    // Moves the element under another parent. Without worldPositionStays the element keeps
    // its anchors, size delta and anchoredPosition (its layout) in the new parent; with it, it
    // keeps its place in the world.
    void SetParent(Transform* parent, bool worldPositionStays = false);

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;

    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Sets the size along one axis, keeping the anchors (sizeDelta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, `inset` away from it, with the given size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in the element's own local units, the pivot at the origin.
    Rect rect() const;
    // The parent's rectangle (zero-sized when the parent is no interface element).
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;
    // The nearest canvas at or above this element, or nullptr.
    Canvas* canvas() const;

    // Corners in world space: bottom-left, top-left, top-right, bottom-right. Under a
    // screen-space canvas, world space is screen pixels (origin bottom-left, y up).
    std::array<Vec3, 4> WorldCorners() const;
    // The bounding box of the corners on the screen, in pixels.
    Rect ScreenRect() const;
    // The point of this element's local plane under a screen pixel; false when the plane
    // cannot be reached (a world-space canvas seen edge-on or without a main camera).
    bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // Brings children's Transforms in line after this rectangle changed.
    void PropagateToChildren();

  private:
    Vec2 CurrentAnchorReference() const;
    void Sync() const;
    // Applies a change of anchors, pivot or size while keeping anchoredPosition.
    template <class F> void ChangeGeometry(F&& change);
    void Reanchor();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    // The anchor reference point the Transform's position was last measured from.
    mutable Vec2 reference_{};
    mutable const Transform* referenceParent_ = nullptr;
    mutable bool placed_ = false;
    // Set on a copy: the original's anchoredPosition, and its Transform's local position, which
    // tells whether the copy was moved explicitly before its first use.
    mutable bool copied_ = false;
    Vec2 copiedAnchoredPosition_{};
    Vec3 copiedLocalPosition_{};
};

} // namespace host::ui
