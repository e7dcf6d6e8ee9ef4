/*
 * Answers text layout with sizes measured by SdlText; LineHeight measures "Ag", a capital and a
 * descender, whatever the actual text.
 */
#include "host/sdl/SdlFontMetrics.h"

#include <string>

#include "host/sdl/SdlText.h"

namespace host::sdl {

float SdlFontMetrics::Width(const ui::FontFace& face, std::string_view utf8) const {
    return text_.Measure(std::string(utf8), face.size, face.bold, face.italic).x;
}

float SdlFontMetrics::LineHeight(const ui::FontFace& face) const {
    return text_.Measure("Ag", face.size, face.bold, face.italic).y;
}

} // namespace host::sdl
