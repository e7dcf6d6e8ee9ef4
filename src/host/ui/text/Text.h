// Text: a label. Content (with optional rich-text tags, see RichText), font name, size,
// style, nine-way alignment, horizontal wrap/overflow/ellipsis, vertical truncate/overflow,
// line spacing and best fit (the largest whole size between resizeTextMinSize and
// resizeTextMaxSize at which everything fits). The laid-out lines are computed on demand
// through the engine's FontMetrics and cached until an input changes.
//
// As a layout element it prefers the width of its longest unwrapped line and the height of
// its lines wrapped at its current width, both at fontSize.
#pragma once

#include <string>

#include "host/ui/layout/LayoutUtility.h"
#include "host/ui/text/TextLayout.h"
#include "host/ui/tree/Graphic.h"

namespace host::ui {

class Text : public ComponentOf<Text, Graphic>, public ILayoutElement {
  public:
    static constexpr const char* DefaultFont = "Arial.ttf";

    std::string text;
    std::string font = DefaultFont;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool supportRichText = true;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    float lineSpacing = 1;

    TextSettings settings() const;
    // The lines as shown in the current rectangle.
    const TextLayout& layout() const;
    // The size actually used (the best fit when that is on).
    int EffectiveFontSize() const { return layout().fontSize; }
    float preferredWidth() const;
    float preferredHeight() const;

    float minSize(int) const override { return 0; }
    float preferredSize(int axis) const override;

  private:
    struct Cache {
        std::string text;
        TextSettings settings;
        Vec2 size;
        const void* metrics = nullptr;
        float drawnScale = 0;
        unsigned generation = 0;
        bool valid = false;
        TextLayout layout;
    };
    const TextLayout& Cached(Cache& cache, const TextSettings& s, Vec2 size) const;
    // Pixels per unit of the canvas this label is drawn on (1 off any canvas).
    float DrawnScale() const;
    mutable Cache shown_, unwrapped_, wrapped_;
};

} // namespace host::ui
