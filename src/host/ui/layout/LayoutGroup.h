// Layout groups: place the active children of an element automatically.
//   HorizontalLayoutGroup — children side by side, left to right.
//   VerticalLayoutGroup   — children stacked, top to bottom.
// Inside the padding, children are spaced by `spacing` and the block is placed by
// childAlignment. With childControlWidth/Height the group sets the children's sizes from their
// layout sizes (minimum, preferred, then flexible shares of what is left, see LayoutUtility);
// otherwise it keeps their sizes and only places them. childForceExpand makes every child
// flexible. The group itself reports, as a layout element, the sizes its children add up to,
// so a ContentSizeFitter on the same element can size it to them.
// Children with a LayoutElement whose ignoreLayout is set are left alone.
#pragma once

#include <vector>

#include "host/objects/Component.h"
#include "host/ui/layout/LayoutUtility.h"
#include "host/ui/text/TextLayout.h"

namespace host::ui {

class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
  public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    RectTransform* rectTransform() const;
    // The children the group arranges, in sibling order.
    std::vector<RectTransform*> rectChildren() const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    float AlignmentOnAxis(int axis) const;
    // Where a block of `requiredWithoutPadding` starts on an axis, alignment applied.
    float StartOffset(int axis, float requiredWithoutPadding) const;
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    float minSize(int axis) const override { return Totals(axis).min; }
    float preferredSize(int axis) const override { return Totals(axis).preferred; }
    float flexibleSize(int axis) const override { return Totals(axis).flexible; }
    void SetLayout(int axis) override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    struct Sizes {
        float min = 0, preferred = 0, flexible = 0;
    };
    Sizes ChildSizes(const RectTransform* child, int axis) const;
    Sizes Totals(int axis) const;
    bool controls(int axis) const { return axis == 0 ? childControlWidth : childControlHeight; }
    bool expands(int axis) const {
        return axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    }
    bool vertical_;
};

class HorizontalLayoutGroup
    : public ComponentOf<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
  public:
    HorizontalLayoutGroup() : ComponentOf(false) {}
};

class VerticalLayoutGroup
    : public ComponentOf<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
  public:
    VerticalLayoutGroup() : ComponentOf(true) {}
};

} // namespace host::ui
