// Colour codes of the level files and the preview colours they stand for: the game's own
// palette (the level format's shared table), so a preview looks like the board. Codes match
// by equality everywhere; the palette only decides how a code looks.
#pragma once

#include <cstdint>

#include "levelformat/Palette.h"

namespace tangle::levels {

using levelformat::ColorCodes;
using levelformat::IsColorCode;

struct Rgb {
    uint8_t r, g, b;
};

// Preview colour of a colour code.
Rgb CodeColor(int code);

} // namespace tangle::levels
