/*
 * Places an element relative to anchors in its parent's rectangle, while the Transform's local
 * position stays the one stored position. anchoredPosition is that position minus a cached anchor
 * reference, which Sync measures on first use and after a parent change. Setters that alter
 * geometry hold anchoredPosition steady, measure the reference again and pass the change down to
 * the children. Screen queries then go through the Transform, and through the main camera for
 * world-space canvases.
 */
#include "host/ui/tree/RectTransform.h"
#include "host/ui/tree/ComponentCast.h"

#include <cmath>

#include "host/device/Screen.h"
#include "host/render/Camera.h"
#include "host/ui/tree/Canvas.h"

namespace host::ui {

RectTransform::RectTransform(const RectTransform& o)
    : ComponentOf(o), anchorMin_(o.anchorMin_), anchorMax_(o.anchorMax_), pivot_(o.pivot_),
      sizeDelta_(o.sizeDelta_) {
    if (!o.gameObject()) return;
    copied_ = true;
    // This call may place the original and so move its Transform, which is why the local position
    // is read after it. Sync later compares the two to tell whether the copy has been moved.
    copiedAnchoredPosition_ = o.anchoredPosition();
    copiedLocalPosition_ = o.transform()->localPosition();
}

void RectTransform::SetParent(Transform* parent, bool worldPositionStays) {
    // Read before the parent changes, while it is still measured against the old reference.
    Vec2 kept = anchoredPosition();
    transform()->SetParent(parent, worldPositionStays);
    Sync();
    // Without worldPositionStays the element keeps its offset from the anchors; otherwise it keeps
    // its place and anchoredPosition takes a new value.
    if (!worldPositionStays) SetAnchoredPosition(kept);
    PropagateToChildren();
}

// This lookup can change the object: one without a RectTransform is given one.
RectTransform* RectTransform::Of(GameObject* object) {
    if (!object) return nullptr;
    if (auto* r = FindComponent<RectTransform>(object)) return r;
    return object->AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRectTransform() const {
    Transform* p = transform()->parent();
    return p ? FindComponent<RectTransform>(p->gameObject()) : nullptr;
}

Canvas* RectTransform::canvas() const {
    return FindComponentInParent<Canvas>(gameObject());
}

// Only the direct parent counts. Without a RectTransform there, the rectangle is empty at the
// origin, so anchors have no effect and sizeDelta is the full size.
Rect RectTransform::parentRect() const {
    RectTransform* p = parentRectTransform();
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
    Rect parent = parentRect();
    // In a 400 × 200 parent, anchors (0, 0) to (1, 0.5) with sizeDelta (-20, 10) give 380 × 110.
    // The pivot is the local origin, so at (0.5, 0.5) the corner is (-190, -55).
    Vec2 size = Scale(parent.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::CurrentAnchorReference() const {
    Rect parent = parentRect();
    Vec2 low = parent.min() + Scale(parent.size(), anchorMin_);
    Vec2 high = parent.min() + Scale(parent.size(), anchorMax_);
    // For the same example, in a parent with a centred pivot, the anchors lie at (-200, -100) and
    // (200, 0), and the reference is (0, -50).
    return LerpVec(low, high, pivot_);
}

// The first time the element is looked at it takes anchoredPosition (0, 0) unless its
// Transform was moved already; after a reparent through the Transform the position it has is
// kept and re-measured.
void RectTransform::Sync() const {
    const Transform* parent = transform()->parent();
    if (placed_ && parent == referenceParent_) return;
    reference_ = CurrentAnchorReference();
    referenceParent_ = parent;
    Vec3 p = transform()->localPosition();
    if (copied_) {
        copied_ = false;
        placed_ = true;
        // An unmoved copy takes over the original's anchoredPosition, even under a different
        // parent. One moved since copying stays where it was put.
        if (p == copiedLocalPosition_)
            transform()->SetLocalPosition({reference_.x + copiedAnchoredPosition_.x,
                                           reference_.y + copiedAnchoredPosition_.y, p.z});
    } else if (!placed_) {
        placed_ = true;
        // A new element starts at anchoredPosition (0, 0); one that was already placed through
        // its Transform stays where it is.
        if (p.x == 0 && p.y == 0) transform()->SetLocalPosition({reference_.x, reference_.y, p.z});
    }
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    Vec3 p = transform()->localPosition();
    return Vec2{p.x, p.y} - reference_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Sync();
    Vec3 p = transform()->localPosition();
    transform()->SetLocalPosition({reference_.x + v.x, reference_.y + v.y, p.z});
}

Vec2 RectTransform::offsetMin() const {
    // The pivot share of the anchored span cancels out, leaving the distance from the lower-left
    // anchor to the lower-left corner.
    return anchoredPosition() - Scale(sizeDelta_, pivot_);
}

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + Scale(sizeDelta_, Vec2{1, 1} - pivot_);
}

// The order matters: anchoredPosition is read against the old reference and written back against
// the new one. Children come last because they measure against the finished rectangle.
template <class F> void RectTransform::ChangeGeometry(F&& change) {
    Vec2 kept = anchoredPosition();
    change();
    reference_ = CurrentAnchorReference();
    SetAnchoredPosition(kept);
    PropagateToChildren();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    if (v == anchorMin_) return;
    ChangeGeometry([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vec2 v) {
    if (v == anchorMax_) return;
    ChangeGeometry([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    ChangeGeometry([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(Vec2 v) {
    if (v == pivot_) return;
    ChangeGeometry([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(Vec2 v) {
    if (v == sizeDelta_) return;
    ChangeGeometry([&] { sizeDelta_ = v; });
}

void RectTransform::SetOffsetMin(Vec2 v) {
    // Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, size
    // delta 100 and position 0, going from -50 to -30 is a shift of 20: the size delta becomes 80
    // and the position 10, so the upper offset stays 50.
    Vec2 shift = v - offsetMin();
    Vec2 position = anchoredPosition() + Scale(shift, Vec2{1, 1} - pivot_);
    SetSizeDelta(sizeDelta_ - shift);
    SetAnchoredPosition(position);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 shift = v - offsetMax();
    Vec2 position = anchoredPosition() + Scale(shift, pivot_);
    SetSizeDelta(sizeDelta_ + shift);
    SetAnchoredPosition(position);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int a = int(axis);
    Vec2 d = sizeDelta_;
    SetAxis(d, a,
            size - ui::Axis(parentRect().size(), a) *
                       (ui::Axis(anchorMax_, a) - ui::Axis(anchorMin_, a)));
    SetSizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    float anchor = fromEnd ? 1.f : 0.f;
    Vec2 lo = anchorMin_, hi = anchorMax_, d = sizeDelta_;
    // Both anchors go to the same edge, so the size delta along this axis is the size itself. The
    // other axis is untouched.
    SetAxis(lo, a, anchor);
    SetAxis(hi, a, anchor);
    SetAxis(d, a, size);
    SetAnchors(lo, hi);
    SetSizeDelta(d);
    Vec2 position = anchoredPosition();
    float p = ui::Axis(pivot_, a);
    // For the right edge with inset 10, size 100 and pivot 0.5 the position is -60, which puts the
    // right side at -10.
    SetAxis(position, a, fromEnd ? -inset - size * (1 - p) : inset + size * p);
    SetAnchoredPosition(position);
}

void RectTransform::Reanchor() {
    // An element not yet placed has no earlier offset to keep, so Sync does its first placement
    // against the current parent.
    if (!placed_) {
        Sync();
        return;
    }
    Vec2 kept = anchoredPosition();
    reference_ = CurrentAnchorReference();
    SetAnchoredPosition(kept);
}

void RectTransform::PropagateToChildren() {
    for (Transform* child : transform()->children()) {
        auto* r = FindComponent<RectTransform>(child->gameObject());
        // The descent can end here, because elements below an object without a RectTransform
        // measure against an empty parent rectangle, not ours.
        if (!r) continue;
        r->Reanchor();
        // A child's size depends on ours only through stretched anchors; its own pivot
        // offset always does, so its children follow either way.
        r->PropagateToChildren();
    }
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    // Sync may move the Transform, so it has to run before the corners are transformed. They come
    // out lower-left, upper-left, upper-right, lower-right.
    Sync();
    Rect r = rect();
    const Transform* t = transform();
    return {t->TransformPoint({r.xMin(), r.yMin(), 0}), t->TransformPoint({r.xMin(), r.yMax(), 0}),
            t->TransformPoint({r.xMax(), r.yMax(), 0}), t->TransformPoint({r.xMax(), r.yMin(), 0})};
}

namespace {
// The outermost canvas decides, whatever a nested one's renderMode says. Without a canvas, world
// units are taken as screen pixels.
bool WorldSpace(const Canvas* c) {
    const Canvas* root = c ? c->rootCanvas() : nullptr;
    return root && root->renderMode == Canvas::RenderMode::WorldSpace;
}
} // namespace

Rect RectTransform::ScreenRect() const {
    auto corners = WorldCorners();
    bool world = WorldSpace(canvas());
    Camera* camera = world ? Camera::main() : nullptr;
    if (world && !camera) return {};
    // The bounds start inside out, so the first corner sets both. For a rotated element the result
    // is the box around it, larger than the element.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec3 c : corners) {
        Vec2 s = world ? camera->WorldToScreenPoint(c) : Vec2{c.x, c.y};
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return Rect::MinMax(lo, hi);
}

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
    Sync();
    const Transform* t = transform();
    if (!WorldSpace(canvas())) {
        Vec3 p = t->InverseTransformPoint({screen.x, screen.y, 0});
        local = {p.x, p.y};
        return true;
    }
    Camera* camera = Camera::main();
    if (!camera) return false;
    // Meets the pointer's ray with the element's plane. A plane 10 away along the normal, with
    // facing 0.5, is hit at distance 20. Facing may be negative, so the element is hit from either
    // side.
    Ray ray = camera->ScreenPointToRay(screen);
    Vec3 origin = t->position();
    Vec3 normal = t->rotation() * Vec3{0, 0, 1};
    float facing = ray.direction.Dot(normal);
    // A ray almost parallel to the plane would divide by nearly zero.
    if (std::fabs(facing) < 1e-6f) return false;
    float distance = (origin - ray.origin).Dot(normal) / facing;
    // The plane lies behind the ray's origin. As with the other failures, local is left unwritten.
    if (distance < 0) return false;
    Vec3 p = t->InverseTransformPoint(ray.GetPoint(distance));
    local = {p.x, p.y};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    // The rectangle is tested only once local has been filled in. Edges count as inside, and a
    // rectangle with a negative size contains no point.
    return ScreenPointToLocal(screen, local) && rect().Contains(local);
}

} // namespace host::ui
