/*
 * Counts code points by their lead bytes and derives text widths and line heights from a face's
 * size, either by fixed ratios or by measuring at the drawn pixel size and scaling back.
 */
#include "host/ui/text/FontMetrics.h"

#include <algorithm>

namespace host::ui {

size_t CodePointCount(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

size_t CodePointLength(std::string_view utf8, size_t i) {
    // Starting at 1 guarantees progress even on a stray continuation byte.
    size_t n = 1;
    while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

float FixedAdvanceMetrics::Width(const FontFace& face, std::string_view utf8) const {
    return float(CodePointCount(utf8)) * float(face.size) * AdvancePerSize;
}

FontFace DrawnSizeMetrics::Drawn(const FontFace& face) const {
    FontFace drawn = face;
    // Size 15 at scale 1.25 is 18.75, measured as 19. The floor of 1 keeps tiny labels from
    // getting size 0.
    drawn.size = std::max(1, int(float(face.size) * scale_ + 0.5f));
    return drawn;
}

float DrawnSizeMetrics::Width(const FontFace& face, std::string_view utf8) const {
    return drawn_.Width(Drawn(face), utf8) / scale_;
}

float DrawnSizeMetrics::LineHeight(const FontFace& face) const {
    return drawn_.LineHeight(Drawn(face)) / scale_;
}

float FixedAdvanceMetrics::LineHeight(const FontFace& face) const {
    return float(face.size) * LineHeightPerSize;
}

} // namespace host::ui
