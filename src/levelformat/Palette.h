// Colour codes of the level files and the colours they stand for. A level names colours by
// code (2, 4, 8 … 512); the code selects an entry of the palette. Rolls, holders and pipes
// match by code, never by the colour shown, so two codes may share a colour and still not
// match.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace tangle::levelformat {

// The nine colour codes a level may use, in increasing order.
inline constexpr std::array<int, 9> ColorCodes = {2, 4, 8, 16, 32, 64, 128, 256, 512};

constexpr bool IsColorCode(int code) {
    return std::find(ColorCodes.begin(), ColorCodes.end(), code) != ColorCodes.end();
}

// The palette entry a colour code selects (2→4, 4→2, 8→0, 16→6, 32→7, 64→5, 128→8, 256→3,
// 512→1, anything else 3).
constexpr int PaletteIndexForColorCode(int colorCode) {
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

// A palette colour, each channel from 0 to 1.
struct PaletteRgb {
    float r, g, b;
};

// The game's nine colours, in palette order. Saturated but soft, distinct in hue and
// lightness so neighbours never blur together.
inline constexpr std::array<PaletteRgb, 9> DefaultPalette = {{
    {0.93f, 0.33f, 0.36f}, // coral red
    {0.99f, 0.62f, 0.24f}, // tangerine
    {0.98f, 0.85f, 0.29f}, // sunflower
    {0.45f, 0.80f, 0.40f}, // leaf green
    {0.22f, 0.74f, 0.76f}, // teal
    {0.30f, 0.55f, 0.93f}, // cornflower blue
    {0.56f, 0.40f, 0.86f}, // violet
    {0.95f, 0.50f, 0.76f}, // pink
    {0.68f, 0.48f, 0.34f}, // caramel
}};

// The default palette's colour of a code.
constexpr PaletteRgb DefaultColor(int colorCode) {
    return DefaultPalette[std::size_t(PaletteIndexForColorCode(colorCode))];
}

} // namespace tangle::levelformat
