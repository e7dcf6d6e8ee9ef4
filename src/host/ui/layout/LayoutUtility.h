// Layout sizes: what an element asks of an automatic layout. Components that implement
// ILayoutElement (Text, Image, LayoutElement, layout groups) report a minimum, a preferred
// and a flexible size per axis (a negative value: "no opinion"). For each property the
// answer of the element with the highest layoutPriority that has an opinion wins (the largest
// on a tie); without any the minimum and preferred sizes are 0 and the flexible size 0.
// The preferred size is never below the minimum.
//
// Layout controllers (layout groups, ContentSizeFitter) set rectangles from those sizes in the
// layout pass: every width first, then every height, so heights can depend on widths (wrapped
// text).
#pragma once

#include <unordered_map>

namespace host {
class GameObject;
}

namespace host::ui {

class RectTransform;

class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    virtual float minSize(int /*axis*/) const { return -1; }
    virtual float preferredSize(int /*axis*/) const { return -1; }
    virtual float flexibleSize(int /*axis*/) const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

// Something that sets rectangles in the layout pass. Self controllers (a ContentSizeFitter)
// size their own element and run before the groups, which place their children.
class ILayoutController {
  public:
    virtual ~ILayoutController() = default;
    virtual void SetLayout(int axis) = 0;
    virtual bool ControlsSelf() const { return false; }
};

// While one exists (the layout pass makes one for each axis), each element's layout sizes
// are worked out once and remembered: within one axis of the pass they cannot change, since
// sizes along an axis depend only on sizes along the other one (wrapped text on its width).
class LayoutSizeCache {
  public:
    LayoutSizeCache();
    ~LayoutSizeCache();
    LayoutSizeCache(const LayoutSizeCache&) = delete;
    LayoutSizeCache& operator=(const LayoutSizeCache&) = delete;
    static LayoutSizeCache* Active();
    // slot = property × 2 + axis (min 0, preferred 1, flexible 2).
    const float* Find(const RectTransform* rect, int slot) const;
    void Store(const RectTransform* rect, int slot, float value);

  private:
    struct Entry {
        float value[6];
        unsigned known = 0;
    };
    LayoutSizeCache* previous_;
    std::unordered_map<const RectTransform*, Entry> entries_;
};

namespace LayoutUtility {
float GetMinSize(const RectTransform* rect, int axis);
float GetPreferredSize(const RectTransform* rect, int axis);
float GetFlexibleSize(const RectTransform* rect, int axis);
inline float GetMinWidth(const RectTransform* r) {
    return GetMinSize(r, 0);
}
inline float GetMinHeight(const RectTransform* r) {
    return GetMinSize(r, 1);
}
inline float GetPreferredWidth(const RectTransform* r) {
    return GetPreferredSize(r, 0);
}
inline float GetPreferredHeight(const RectTransform* r) {
    return GetPreferredSize(r, 1);
}
inline float GetFlexibleWidth(const RectTransform* r) {
    return GetFlexibleSize(r, 0);
}
inline float GetFlexibleHeight(const RectTransform* r) {
    return GetFlexibleSize(r, 1);
}
// True when the element asked to be left out of its parent's layout group.
bool IgnoresLayout(const RectTransform* rect);
} // namespace LayoutUtility

} // namespace host::ui
