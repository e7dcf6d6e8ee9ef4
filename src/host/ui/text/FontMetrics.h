// FontMetrics: how wide a run of text is and how tall a line is, for the text layout.
// The core lays text out through this interface only. Headless it uses FixedAdvanceMetrics,
// which is deterministic (every code point advances half the font size, a line is 1.2 times
// the font size), so tests can compute expected sizes by hand; the desktop backend installs
// real glyph metrics (UiSystem::SetFontMetrics).
#pragma once

#include <string>
#include <string_view>

namespace host::ui {

struct FontFace {
    std::string font;
    int size = 14;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontFace&) const = default;
};

class FontMetrics {
  public:
    virtual ~FontMetrics() = default;
    // Width in layout units of UTF-8 text without line breaks, in one face.
    virtual float Width(const FontFace& face, std::string_view utf8) const = 0;
    // Baseline-to-baseline distance at line spacing 1.
    virtual float LineHeight(const FontFace& face) const = 0;
};

class FixedAdvanceMetrics : public FontMetrics {
  public:
    static constexpr float AdvancePerSize = 0.5f;
    static constexpr float LineHeightPerSize = 1.2f;

    float Width(const FontFace& face, std::string_view utf8) const override;
    float LineHeight(const FontFace& face) const override;
};

// Number of code points in UTF-8 text (continuation bytes are not counted).
size_t CodePointCount(std::string_view utf8);
// Byte length of the code point starting at utf8[i].
size_t CodePointLength(std::string_view utf8, size_t i);

} // namespace host::ui
