// Placement: where an interface element sits in its parent — anchors, pivot, anchored position
// and size delta — as one value, so a builder call can say it alongside what the element is.
#pragma once

#include "host/Math.h"

namespace host::ui {

class RectTransform;

struct Placement {
    enum class Edge { Top, Bottom };

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Anchored at one point of the parent with a fixed size, offset by `position`.
    static Placement At(Vec2 anchor, Vec2 size, Vec2 position = {}, Vec2 pivot = {0.5f, 0.5f});
    // Stretched between two anchor points, its corners `offsetMin`/`offsetMax` from them.
    static Placement Stretch(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin = {},
                             Vec2 offsetMax = {});
    // Filling the parent, `inset` in from every edge.
    static Placement Fill(float inset = 0);
    // The parent's full width, `height` tall, along its top or bottom edge (pivot on that edge).
    static Placement Band(Edge edge, float height);
    Placement WithPivot(Vec2 p) const;
    void ApplyTo(RectTransform* rect) const;
};

} // namespace host::ui
