// Real glyph metrics for the interface's text layout, from the bundled font, so that lines
// break and best-fit sizes come out as they are drawn.
#pragma once

#include "host/ui/text/FontMetrics.h"

namespace host::sdl {

class SdlText;

class SdlFontMetrics : public ui::FontMetrics {
  public:
    explicit SdlFontMetrics(SdlText& text) : text_(text) {}
    float Width(const ui::FontFace& face, std::string_view utf8) const override;
    float LineHeight(const ui::FontFace& face) const override;
    bool MeasuresDrawnPixels() const override { return true; }

  private:
    SdlText& text_;
};

} // namespace host::sdl
