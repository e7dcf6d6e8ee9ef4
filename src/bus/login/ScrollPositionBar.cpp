/*
 * Builds a track and a thumb inside the scroll view's element, then places the thumb again in each
 * LateUpdate from the current viewport and content heights. Nothing has to announce a resize or a
 * scroll, since the layout is derived afresh each time. The last result stays in visible_ and top_
 * for the getters.
 */
#include "bus/login/ScrollPositionBar.h"

#include <algorithm>

#include "host/ui/builder/Ui.h"
#include "host/ui/widgets/Image.h"

namespace Bus {

namespace {
using host::ui::Placement;
using host::ui::Ui;
constexpr host::Color TrackColor{0.09f, 0.11f, 0.15f, 0.08f};
constexpr host::Color ThumbColor{0.09f, 0.11f, 0.15f, 0.45f};
} // namespace

ScrollPositionBar* ScrollPositionBar::AddTo(host::ui::ScrollRect& scroll) {
    host::GameObject* frame = scroll.gameObject();
    auto trackPart =
        Ui::Panel(frame, "ScrollBar", Placement::Stretch({1, 0}, {1, 1}, {-Width - 4, 8}, {-4, -8}),
                  TrackColor);
    trackPart->raycastTarget = false;
    auto thumbPart =
        Ui::Panel(trackPart.object(), "Thumb", Placement::Stretch({0, 0}, {1, 1}), ThumbColor);
    thumbPart->raycastTarget = false;
    // Sits on the scroll view's element, not on the track, so hiding the track leaves this
    // component active to show it again.
    auto* bar = frame->AddComponent<ScrollPositionBar>();
    bar->scroll = &scroll;
    bar->track = trackPart.object();
    bar->thumb = thumbPart.rect();
    bar->track->SetActive(false);
    return bar;
}

bool ScrollPositionBar::Shown() const {
    return track && track->activeSelf();
}

void ScrollPositionBar::LateUpdate() {
    if (!scroll || !scroll->content || !thumb || !track) return;
    host::ui::RectTransform* view = scroll->viewport
                                        ? scroll->viewport.get()
                                        : host::ui::RectTransform::Of(scroll->gameObject());
    const float viewHeight = view->rect().height;
    const float contentHeight = scroll->content->rect().height;
    // The half unit of slack keeps rounding from showing the bar: 400.3 in a view of 400 counts as
    // fitting. A height of 0 takes the same branch, so it is not divided by.
    visible_ = contentHeight > viewHeight + 0.5f ? viewHeight / contentHeight : 1;
    const bool show = visible_ < 1;
    if (track->activeSelf() != show) track->SetActive(show);
    if (!show) {
        top_ = 0;
        return;
    }
    // For 100 of 5000 in view the thumb gets 0.08 of the track, while visible_ stays 0.02.
    const float thumbLength = std::max(visible_, MinThumbFraction);
    // Position 1 shows the top of the content: the thumb at the top of the track.
    const float position = std::clamp(scroll->verticalNormalizedPosition(), 0.f, 1.f);
    // With a thumb of 0.4 at position 0.5, top_ is 0.5 * 0.6 = 0.3 and the anchors run from 0.3 to
    // 0.7.
    top_ = (1 - position) * (1 - thumbLength);
    thumb->SetAnchors({0, 1 - top_ - thumbLength}, {1, 1 - top_});
    thumb->SetOffsetMin({0, 0});
    thumb->SetOffsetMax({0, 0});
}

} // namespace Bus
