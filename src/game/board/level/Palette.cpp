#include "game/board/level/Palette.h"

namespace tangle {

int PaletteIndexForColorCode(int colorCode) {
    switch (colorCode) {
    case 2:
        return 4;
    case 4:
        return 2;
    case 8:
        return 0;
    case 16:
        return 6;
    case 32:
        return 7;
    case 64:
        return 5;
    case 128:
        return 8;
    case 256:
        return 3;
    case 512:
        return 1;
    default:
        return 3;
    }
}

bool IsPaletteColorCode(int colorCode) {
    // The codes are the powers of two from 2 to 512.
    return colorCode >= 2 && colorCode <= 512 && (colorCode & (colorCode - 1)) == 0;
}

const std::vector<host::Color>& DefaultPalette() {
    // Saturated but soft, distinct in hue and lightness so neighbours never blur together.
    static const std::vector<host::Color> palette = {
        {0.93f, 0.33f, 0.36f}, // coral red
        {0.99f, 0.62f, 0.24f}, // tangerine
        {0.98f, 0.85f, 0.29f}, // sunflower
        {0.45f, 0.80f, 0.40f}, // leaf green
        {0.22f, 0.74f, 0.76f}, // teal
        {0.30f, 0.55f, 0.93f}, // cornflower blue
        {0.56f, 0.40f, 0.86f}, // violet
        {0.95f, 0.50f, 0.76f}, // pink
        {0.58f, 0.40f, 0.28f}, // cocoa
    };
    return palette;
}

host::Color PaletteColor(const std::vector<host::Color>& palette, int colorCode) {
    size_t index = size_t(PaletteIndexForColorCode(colorCode));
    return index < palette.size() ? palette[index] : host::Color::White();
}

} // namespace tangle
