// BoardCell: a cell of the board by column and row. Cells outside the grid are cells too: a
// pipe may face off the board, and the roll it emits stands there.
#pragma once

namespace tangle {

struct Cell {
    int x = 0;
    int y = 0;

    friend bool operator==(Cell a, Cell b) = default;
    Cell operator+(Cell step) const { return {x + step.x, y + step.y}; }
};

} // namespace tangle
