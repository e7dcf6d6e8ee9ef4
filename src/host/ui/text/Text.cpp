/*
 * Lays out a label on demand and remembers the results. layout() uses the current rectangle, while
 * preferredWidth() and preferredHeight() lay the same text out again with limits lifted. Each of
 * the three has its own cache, so asking for one does not evict another. All of them go through
 * Cached, which compares every input before reusing a layout.
 */
#include "host/ui/text/Text.h"

#include <limits>

#include "host/ui/UiSystem.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/ComponentCast.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

TextSettings Text::settings() const {
    TextSettings s;
    s.font = font;
    s.fontSize = fontSize;
    s.fontStyle = fontStyle;
    s.richText = supportRichText;
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.bestFit = resizeTextForBestFit;
    s.minSize = resizeTextMinSize;
    s.maxSize = resizeTextMaxSize;
    return s;
}

float Text::DrawnScale() const {
    const Canvas* canvas = FindComponentInParent<Canvas>(gameObject());
    const float scale = canvas ? canvas->scaleFactor() : 1;
    // DrawnSizeMetrics divides by this scale, so a zero, tiny or negative value falls back to 1.
    return scale > 1e-4f ? scale : 1;
}

const TextLayout& Text::Cached(Cache& cache, const TextSettings& s, Vec2 size) const {
    UiSystem& ui = UiSystem::Of(engine());
    const FontMetrics& metrics = ui.fontMetrics();
    const float drawnScale = metrics.MeasuresDrawnPixels() ? DrawnScale() : 1;
    // The generation catches metrics changes that the address comparison cannot see. The returned
    // reference points into the cache, so a later call with other inputs overwrites what it shows.
    if (cache.valid && cache.text == text && cache.settings == s && cache.size == size &&
        cache.metrics == &metrics && cache.drawnScale == drawnScale &&
        cache.generation == ui.metricsGeneration())
        return cache.layout;
    cache.text = text;
    cache.settings = s;
    cache.size = size;
    cache.metrics = &metrics;
    cache.drawnScale = drawnScale;
    cache.generation = ui.metricsGeneration();
    cache.valid = true;
    if (drawnScale != 1)
        cache.layout = LayOutText(text, s, size, DrawnSizeMetrics(metrics, drawnScale));
    else
        cache.layout = LayOutText(text, s, size, metrics);
    return cache.layout;
}

const TextLayout& Text::layout() const {
    return Cached(shown_, settings(), rectTransform()->rect().size());
}

float Text::preferredWidth() const {
    TextSettings s = settings();
    // Best fit would choose a size from the box, but the preferred size is what the text wants at
    // fontSize.
    s.bestFit = false;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    constexpr float Unbounded = std::numeric_limits<float>::max();
    return Cached(unwrapped_, s, {Unbounded, Unbounded}).width;
}

float Text::preferredHeight() const {
    TextSettings s = settings();
    s.bestFit = false;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    // Only wrapping should let the width affect the height, so an ellipsis label is measured as
    // overflowing.
    if (s.horizontalOverflow == HorizontalWrapMode::Ellipsis)
        s.horizontalOverflow = HorizontalWrapMode::Overflow;
    // This reads the width as it is now, so the width must be set before the height is asked for.
    float width = rectTransform()->rect().width;
    return Cached(wrapped_, s, {width, std::numeric_limits<float>::max()}).height;
}

float Text::preferredSize(int axis) const {
    return axis == 0 ? preferredWidth() : preferredHeight();
}

} // namespace host::ui
