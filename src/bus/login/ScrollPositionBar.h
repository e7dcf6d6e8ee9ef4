// ScrollPositionBar: a thin bar at the right edge of a vertical scroll view that shows how
// much of the content is in view (the thumb's length) and where (its place on the track).
// Hidden while the whole content fits. It follows the view each frame; it takes no input.
#pragma once

#include "host/objects/Component.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/ScrollRect.h"

namespace host::ui {
class Image;
}

namespace Bus {

class ScrollPositionBar : public host::ComponentOf<ScrollPositionBar> {
  public:
    static constexpr float Width = 8;
    static constexpr float MinThumbFraction = 0.08f;

    // Adds the bar (track and thumb) to `scroll`'s element.
    static ScrollPositionBar* AddTo(host::ui::ScrollRect& scroll);

    host::Ref<host::ui::ScrollRect> scroll;
    host::Ref<host::GameObject> track;
    host::Ref<host::ui::RectTransform> thumb;

    void LateUpdate() override;

    // What the bar shows now: the fraction of the content in view (1: all of it) and the
    // thumb's top as a fraction of the track from its top.
    float VisibleFraction() const { return visible_; }
    float ThumbTop() const { return top_; }
    bool Shown() const;

  private:
    float visible_ = 1, top_ = 0;
};

} // namespace Bus
