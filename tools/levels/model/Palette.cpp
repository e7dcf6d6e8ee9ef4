#include "levels/model/Palette.h"

#include "game/board/level/Palette.h"

#include <algorithm>
#include <cmath>

namespace tangle::levels {

bool IsColorCode(int code) {
    return std::find(ColorCodes.begin(), ColorCodes.end(), code) != ColorCodes.end();
}

Rgb CodeColor(int code) {
    host::Color c = PaletteColor(DefaultPalette(), code);
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
    };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

} // namespace tangle::levels
