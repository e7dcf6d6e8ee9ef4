// CellTap: a tap on the roll standing on a board cell, as the headless drivers take it from a
// command line ("x,y"; a list is "x,y x,y ..."). "x,y@T" is a tap sent T seconds of the virtual
// clock after the level starts, whatever the board is doing then: a player's recorded input.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tangle {

struct CellTap {
    // The latest time a timed tap may name, seconds.
    static constexpr double MaxAt = 3600;

    int x = 0, y = 0;
    std::optional<double> at; // seconds after the level starts; none: once the board is quiet

    // "x,y" or "x,y@T".
    std::string Text() const;
};

// What --taps says in the drivers' --help.
inline constexpr const char* CellTapsHelp =
    "cells to tap, in order, as \"x,y x,y ...\"; each waits until the board is quiet. "
    "\"x,y@T\" sends the tap T seconds (virtual clock) after the level starts, whatever the "
    "board is doing: a recorded player's input (a time already past sends it at once)";

// Reads "x,y x,y@T ..." onto the end of `taps`; returns what is wrong with the text, or "".
// Whether a cell lies on the board is for the level to say.
std::string ReadCellTaps(const std::string& text, std::vector<CellTap>& taps);

} // namespace tangle
