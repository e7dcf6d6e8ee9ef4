// CellTap: a tap on the roll standing on a board cell, as the headless drivers take it from a
// command line ("x,y"; a list is "x,y x,y ...").
#pragma once

#include <string>
#include <vector>

namespace tangle {

struct CellTap {
    int x = 0, y = 0;
};

// Reads "x,y x,y ..." onto the end of `taps`; returns what is wrong with the text, or "".
// Whether a cell lies on the board is for the level to say.
std::string ReadCellTaps(const std::string& text, std::vector<CellTap>& taps);

} // namespace tangle
