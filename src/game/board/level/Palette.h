// Palette: the board's colours. A level names colours by colour code (2, 4, 8 … 512); the code
// selects an entry of the builder's palette. Rolls, holders and pipes match by code, never by
// the colour shown, so two codes may share a colour and still not match.
#pragma once

#include <vector>

#include "host/Math.h"

namespace tangle {

// The palette entry a colour code selects (2→4, 4→2, 8→0, 16→6, 32→7, 64→5, 128→8, 256→3,
// 512→1, anything else 3).
int PaletteIndexForColorCode(int colorCode);

// The game's nine colours, in palette order.
const std::vector<host::Color>& DefaultPalette();

// The colour of a code in a palette; white when the palette is too short.
host::Color PaletteColor(const std::vector<host::Color>& palette, int colorCode);

} // namespace tangle
