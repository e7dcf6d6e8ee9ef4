/*
 * Derives the grid's shape from the child count and, when Flexible, from the current width, then
 * gives each child its cell. Nothing is cached: the size queries and SetLayout each count again.
 * Flexible rows follow from the width, so the width must be settled before heights are asked for
 * or set.
 */
#include "host/ui/layout/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "host/ui/tree/RectTransform.h"

namespace host::ui {

namespace {
// Division rounded up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
int CeilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : 0;
}
} // namespace

int GridLayoutGroup::Columns() const {
    int n = int(rectChildren().size());
    int count = std::max(1, constraintCount);
    switch (constraint) {
    case Constraint::FixedColumnCount:
        return count;
    case Constraint::FixedRowCount:
        return std::max(1, CeilDiv(n, count));
    case Constraint::Flexible:
        break;
    }
    // A row has one gap fewer than cells, so one spacing is added to make each cell count as cell
    // plus gap. A width of 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3 columns; the
    // 0.001 keeps rounding from losing the last one.
    float width = rectTransform()->rect().width - padding.horizontal() + spacing.x + 0.001f;
    int fit = int(std::floor(width / std::max(1e-3f, cellSize.x + spacing.x)));
    // At least one column, and no more than there are children.
    return std::clamp(fit, 1, std::max(1, n));
}

int GridLayoutGroup::Rows() const {
    int n = int(rectChildren().size());
    if (constraint == Constraint::FixedRowCount) return std::max(1, constraintCount);
    return std::max(1, CeilDiv(n, Columns()));
}

float GridLayoutGroup::minSize(int axis) const {
    // The height cannot shrink below its rows, whereas a Flexible width can go down to one column.
    if (axis == 1) return preferredSize(1);
    int cols = constraint == Constraint::FixedColumnCount ? std::max(1, constraintCount)
               : constraint == Constraint::FixedRowCount  ? Columns()
                                                          : 1;
    return padding.horizontal() + cols * cellSize.x + (cols - 1) * spacing.x;
}

float GridLayoutGroup::preferredSize(int axis) const {
    if (axis == 0) {
        int n = int(rectChildren().size());
        // Without a fixed count the preferred width aims at a square: 7 children ask for 3
        // columns. SetLayout still uses as many as really fit.
        int cols = constraint == Constraint::Flexible
                       ? std::max(1, int(std::ceil(std::sqrt(float(n)))))
                       : Columns();
        return padding.horizontal() + cols * cellSize.x + std::max(0, cols - 1) * spacing.x;
    }
    int rows = Rows();
    return padding.vertical() + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::SetLayout(int axis) {
    auto children = rectChildren();
    if (children.empty()) return;
    int cols = Columns(), rows = Rows();
    int n = int(children.size());
    // Cells actually used along each axis, for aligning the block.
    int usedCols = startAxis == Axis::Horizontal ? std::min(cols, n) : CeilDiv(n, rows);
    int usedRows = startAxis == Axis::Horizontal ? CeilDiv(n, cols) : std::min(rows, n);
    // Only used cells count: 2 children in 3 fixed columns, 100 wide and 10 apart, make a block of
    // 210, not 320, so they are aligned as a pair.
    float block = axis == 0 ? usedCols * cellSize.x + (usedCols - 1) * spacing.x
                            : usedRows * cellSize.y + (usedRows - 1) * spacing.y;
    float start = StartOffset(axis, block);
    for (int i = 0; i < n; ++i) {
        int col = startAxis == Axis::Horizontal ? i % cols : i / rows;
        int row = startAxis == Axis::Horizontal ? i / cols : i % rows;
        float pos = axis == 0 ? start + col * (cellSize.x + spacing.x)
                              : start + row * (cellSize.y + spacing.y);
        SetChildAlongAxis(children[size_t(i)], axis, pos, axis == 0 ? cellSize.x : cellSize.y);
    }
}

} // namespace host::ui
