/*
 * Arranges an element's active children one axis per call and reports the sizes they add up to.
 * ChildSizes gives one child's minimum, preferred and flexible size, Totals combines them, and
 * SetLayout turns them and the group's current rectangle into positions. Rows and columns share
 * this code: `across` says whether the axis is perpendicular to the stacking direction. OnEnable
 * and OnDisable add and remove the group as a layout controller.
 */
#include "host/ui/layout/LayoutGroup.h"
#include "host/ui/tree/ComponentCast.h"

#include <algorithm>

#include "host/objects/GameObject.h"
#include "host/ui/UiSystem.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

RectTransform* LayoutGroup::rectTransform() const {
    return RectTransform::Of(gameObject());
}

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* t : transform()->children()) {
        GameObject* g = t->gameObject();
        if (!g->activeInHierarchy()) continue;
        auto* r = FindComponent<RectTransform>(g);
        if (r && !LayoutUtility::IgnoresLayout(r)) out.push_back(r);
    }
    return out;
}

void LayoutGroup::OnEnable() {
    UiSystem::Of(engine()).AddLayoutController(this);
}

void LayoutGroup::OnDisable() {
    UiSystem::Of(engine()).RemoveLayoutController(this);
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalAlignment(childAlignment) : VerticalAlignment(childAlignment);
}

float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    float required =
        requiredWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float available = Axis(rectTransform()->rect().size(), axis);
    float surplus = available - required;
    // With width 200, left and right padding 10, content 80 and alignment 0.5, the surplus is 100
    // and the block starts at 60. Content that is too large makes the surplus negative, so any
    // alignment above 0 moves the start before the padding.
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

// Positions are measured from the parent's left edge (x) or top edge (y).
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, Axis(child->sizeDelta(), axis));
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    child->SetInsetAndSizeFromParentEdge(
        axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

HorizontalOrVerticalLayoutGroup::Sizes
HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform* child, int axis) const {
    Sizes s;
    // A child whose size the group does not control counts with its current size as both minimum
    // and preferred, so it never shrinks in the totals.
    if (!controls(axis)) {
        s.min = s.preferred = Axis(child->sizeDelta(), axis);
    } else {
        s.min = LayoutUtility::GetMinSize(child, axis);
        s.preferred = LayoutUtility::GetPreferredSize(child, axis);
        s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Force expand only raises the weight to 1; a child that asks for 3 still gets three times the
    // share.
    if (expands(axis)) s.flexible = std::max(s.flexible, 1.f);
    return s;
}

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::Totals(int axis) const {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    Sizes total{pad, pad, 0};
    // True for a column's width and a row's height, where the largest child decides; false along
    // the stacking direction, where sizes add up.
    bool across = vertical_ != (axis == 1);
    auto children = rectChildren();
    for (RectTransform* c : children) {
        Sizes s = ChildSizes(c, axis);
        if (across) {
            total.min = std::max(total.min, s.min + pad);
            total.preferred = std::max(total.preferred, s.preferred + pad);
            total.flexible = std::max(total.flexible, s.flexible);
        } else {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        }
    }
    // The loop adds one gap per child, one too many. An empty group added none, and subtracting
    // here would report less than its padding.
    if (!across && !children.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    // SetLayout divides by preferred minus minimum, so that difference must not be negative.
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    auto children = rectChildren();
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    float size = Axis(rectTransform()->rect().size(), axis);
    float alignment = AlignmentOnAxis(axis);
    bool control = controls(axis);
    bool across = vertical_ != (axis == 1);
    if (across) {
        float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* c : children) {
            Sizes s = ChildSizes(c, axis);
            float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
            float start = StartOffset(axis, required);
            if (control)
                SetChildAlongAxis(c, axis, start, required);
            else
                SetChildAlongAxis(c, axis,
                                  start + (required - Axis(c->sizeDelta(), axis)) * alignment);
        }
        return;
    }
    // Two children of minimum 50, preferred 100 and flexible 1 with spacing 10 total 110, 210 and
    // 2. In 300 units without padding the surplus of 90 gives each 45 more, so both become 145 and
    // the second starts at 155.
    Sizes total = Totals(axis);
    float pos = axis == 0 ? padding.left : padding.top;
    float flexibleShare = 0;
    float surplus = size - total.preferred;
    if (surplus > 0) {
        // StartOffset adds the padding itself, so it is taken out of the total here.
        if (total.flexible == 0)
            pos = StartOffset(axis, total.preferred -
                                        (axis == 0 ? padding.horizontal() : padding.vertical()));
        else
            flexibleShare = surplus / total.flexible;
    }
    float minToPreferred = 0;
    // Equal totals would divide by zero. In the example above, 160 units give 0.5, so each child
    // gets 75, halfway between minimum and preferred.
    if (total.min != total.preferred)
        minToPreferred = Clamp01((size - total.min) / (total.preferred - total.min));
    for (RectTransform* c : children) {
        Sizes s = ChildSizes(c, axis);
        float childSize = Lerp(s.min, s.preferred, minToPreferred) + s.flexible * flexibleShare;
        // An uncontrolled child keeps its size and is aligned within its slot: 40 units in a slot
        // of 100 at alignment 0.5 shift by 30.
        if (control)
            SetChildAlongAxis(c, axis, pos, childSize);
        else
            SetChildAlongAxis(c, axis, pos + (childSize - Axis(c->sizeDelta(), axis)) * alignment);
        pos += childSize + spacing;
    }
}

} // namespace host::ui
