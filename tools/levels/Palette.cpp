#include "Palette.h"

#include <algorithm>

namespace tangle::levels {
namespace {

// Nine well-separated, friendly colours, by palette index.
constexpr std::array<Rgb, 9> Colors = {{
    {231, 76, 60},   // 0 tomato red
    {155, 89, 182},  // 1 violet
    {52, 152, 219},  // 2 sky blue
    {241, 196, 15},  // 3 sunflower
    {46, 204, 113},  // 4 emerald
    {230, 126, 34},  // 5 carrot orange
    {26, 188, 156},  // 6 turquoise
    {236, 112, 167}, // 7 pink
    {121, 85, 72},   // 8 cocoa brown
}};

} // namespace

bool IsColorCode(int code) {
    return std::find(ColorCodes.begin(), ColorCodes.end(), code) != ColorCodes.end();
}

int PaletteIndex(int code) {
    switch (code) {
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

Rgb CodeColor(int code) {
    return Colors[PaletteIndex(code)];
}

} // namespace tangle::levels
