// TextLayout: lines and styled runs of a label laid out in its rectangle — line breaking,
// wrapping, ellipsis, vertical truncation, alignment and best-fit sizing. Pure: it takes the
// settings, the rectangle's size and the font metrics, so the same result feeds preferred
// sizes, the draw pass and tests.
//
// Positions are in the label's local units from the rectangle's top-left corner, x to the
// right and y downwards (the top of each line).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Math.h"
#include "host/ui/text/FontMetrics.h"

namespace host::ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// Wrap: break lines at the rectangle's width. Overflow: never break. Ellipsis: never break,
// and cut a line that is too wide with "…".
enum class HorizontalWrapMode { Wrap, Overflow, Ellipsis };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// Fractions of the free space left of and above the text for an alignment.
float HorizontalAlignment(TextAnchor a);
float VerticalAlignment(TextAnchor a);

struct TextSettings {
    std::string font = "Arial.ttf";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = true;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    bool operator==(const TextSettings&) const = default;
};

struct PlacedRun {
    std::string text;
    FontFace face;
    std::optional<Color> color; // none: the label's colour
    float x = 0;
    float width = 0;
};

struct TextLine {
    std::vector<PlacedRun> runs;
    float x = 0, y = 0, width = 0, height = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    int fontSize = 0;       // the size used (the best fit when that is on)
    float width = 0;        // widest line
    float height = 0;       // all lines, before truncation
    bool truncated = false; // lines were dropped or cut
    // The visible text, lines joined by "\n" (tags removed).
    std::string VisibleText() const;
};

TextLayout LayOutText(const std::string& text, const TextSettings& settings, Vec2 rectSize,
                      const FontMetrics& metrics);

} // namespace host::ui
