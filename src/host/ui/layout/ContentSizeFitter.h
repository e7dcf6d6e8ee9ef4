// ContentSizeFitter: sizes its own element to what the element's content asks for — its
// minimum or preferred layout size (see LayoutUtility) per axis — keeping the anchors, so a
// label grows with its text and a column with its rows.
#pragma once

#include "host/objects/Component.h"
#include "host/ui/layout/LayoutUtility.h"

namespace host::ui {

class ContentSizeFitter : public ComponentOf<ContentSizeFitter>, public ILayoutController {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayout(int axis) override;
    bool ControlsSelf() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace host::ui
