/*
 * Turns a level file's colour code into 8-bit preview channels, clamping each float first so
 * rounding cannot leave 0 to 255.
 */
#include "levels/model/Palette.h"

#include <algorithm>
#include <cmath>

namespace tangle::levels {

Rgb CodeColor(int code) {
    levelformat::PaletteRgb c = levelformat::DefaultColor(code);
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
    };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

} // namespace tangle::levels
