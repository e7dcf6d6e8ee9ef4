/*
 * Converts the level format's colour table to host colours and looks codes up in the palette the
 * caller passes.
 */
#include "game/board/level/Palette.h"

#include "levelformat/Palette.h"

namespace tangle {

int PaletteIndexForColorCode(int colorCode) {
    return levelformat::PaletteIndexForColorCode(colorCode);
}

const std::vector<host::Color>& DefaultPalette() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<host::Color> palette = [] {
        std::vector<host::Color> colors;
        for (const levelformat::PaletteRgb& c : levelformat::DefaultPalette)
            colors.emplace_back(c.r, c.g, c.b);
        return colors;
    }();
    return palette;
}

host::Color PaletteColor(const std::vector<host::Color>& palette, int colorCode) {
    // A negative index would turn into a huge size_t and also give white.
    size_t index = size_t(PaletteIndexForColorCode(colorCode));
    return index < palette.size() ? palette[index] : host::Color::White();
}

} // namespace tangle
