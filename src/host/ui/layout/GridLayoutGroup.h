// GridLayoutGroup: places the active children in a grid of equal cells (cellSize, spacing),
// filled row by row from the upper left (or column by column with startAxis Vertical). The
// number of columns is fixed (FixedColumnCount), follows from a fixed number of rows
// (FixedRowCount), or is as many as fit the width (Flexible). The block of cells is placed in
// the padding by childAlignment. As a layout element the grid asks for the size of its cells.
#pragma once

#include "host/Math.h"
#include "host/ui/layout/LayoutGroup.h"

namespace host::ui {

class GridLayoutGroup : public ComponentOf<GridLayoutGroup, LayoutGroup> {
  public:
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    float minSize(int axis) const override;
    float preferredSize(int axis) const override;
    float flexibleSize(int) const override { return 0; }
    void SetLayout(int axis) override;

    // Columns and rows the grid uses for its current children and width.
    int Columns() const;
    int Rows() const;
};

} // namespace host::ui
