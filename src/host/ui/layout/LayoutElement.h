// LayoutElement: explicit layout sizes for an element, overriding what its text or group
// would report (priority 1). A negative value leaves the property to the others;
// ignoreLayout takes the element out of its parent's layout group altogether.
#pragma once

#include "host/objects/Component.h"
#include "host/ui/layout/LayoutUtility.h"

namespace host::ui {

class LayoutElement : public ComponentOf<LayoutElement>, public ILayoutElement {
  public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int priority = 1;

    float minSize(int axis) const override { return axis == 0 ? minWidth : minHeight; }
    float preferredSize(int axis) const override {
        return axis == 0 ? preferredWidth : preferredHeight;
    }
    float flexibleSize(int axis) const override {
        return axis == 0 ? flexibleWidth : flexibleHeight;
    }
    int layoutPriority() const override { return priority; }
};

} // namespace host::ui
