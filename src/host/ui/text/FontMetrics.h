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
    // Glyphs drawn at a size in whole pixels are wider or narrower than the unit size scaled
    // (hinting): such metrics are asked at the size a label is drawn at (DrawnSizeMetrics).
    virtual bool MeasuresDrawnPixels() const { return false; }
};

// Metrics in a label's units, measured at the whole-pixel size the label is drawn at on a
// canvas of `scale` pixels per unit, so that a line laid out to fit its box also fits drawn.
class DrawnSizeMetrics : public FontMetrics {
  public:
    DrawnSizeMetrics(const FontMetrics& drawn, float scale) : drawn_(drawn), scale_(scale) {}
    float Width(const FontFace& face, std::string_view utf8) const override;
    float LineHeight(const FontFace& face) const override;

  private:
    FontFace Drawn(const FontFace& face) const;
    const FontMetrics& drawn_;
    float scale_;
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
