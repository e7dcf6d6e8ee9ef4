// Colour codes of the level files and the preview colours they stand for: the game's own
// palette, so a preview looks like the board. Codes match by equality everywhere; the
// palette only decides how a code looks.
#pragma once

#include <array>
#include <cstdint>

namespace tangle::levels {

// The nine colour codes a level may use, in increasing order.
constexpr std::array<int, 9> ColorCodes = {2, 4, 8, 16, 32, 64, 128, 256, 512};

bool IsColorCode(int code);

struct Rgb {
    uint8_t r, g, b;
};

// Preview colour of a colour code.
Rgb CodeColor(int code);

} // namespace tangle::levels
