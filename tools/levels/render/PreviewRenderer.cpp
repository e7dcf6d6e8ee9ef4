/*
 * Paints one level onto a new canvas in bands from top to bottom: caption, queue columns,
 * container outlines, board. RenderPreview adds up the band sizes to fix the canvas size, then
 * places each band by offsets from the one above, so a change to a band's height has to reach both
 * sums. Later shapes cover earlier ones, which makes the drawing order part of the picture: tiles,
 * then blocks with their marks, then the bridges between connected rolls.
 */
#include "levels/render/PreviewRenderer.h"
#include "levels/model/BlockKinds.h"

#include "levels/model/BoardModel.h"

#include <algorithm>
#include <map>

namespace tangle::levels {
namespace {

// Discs and rings on the board scale with this, but the key, lock, arrow and queue dots use fixed
// pixel offsets and need adjusting if it changes.
constexpr int CellSize = 56;
constexpr int Margin = 24;
constexpr int HolderSize = 22;
constexpr int HolderGap = 4;
constexpr int ColumnWidth = 40;
constexpr int SlotSize = 48;

constexpr Rgb Background{38, 44, 60};
constexpr Rgb Tile{226, 218, 200};
constexpr Rgb TileEdge{196, 186, 166};
constexpr Rgb Wall{92, 76, 64};
constexpr Rgb ObstacleColor{84, 88, 98};
constexpr Rgb PipeColor{60, 64, 74};
constexpr Rgb Ice{190, 232, 255};
constexpr Rgb Gold{250, 204, 60};
constexpr Rgb LockColor{44, 44, 52};
constexpr Rgb Ink{30, 30, 36};
constexpr Rgb Light{236, 238, 244};
constexpr Rgb Grey{150, 154, 164};

void DrawKey(Canvas& c, float x, float y) {
    c.FillCircle(x, y, 5, Gold);
    c.FillCircle(x, y, 2, Ink);
    c.Line(x + 4, y, x + 14, y, 3, Gold);
    c.Line(x + 11, y, x + 11, y + 5, 3, Gold);
}

// The ring goes first so that the body covers its lower part and leaves a shackle.
void DrawLock(Canvas& c, float x, float y) {
    c.Ring(x, y - 4, 6, 2.5f, LockColor);
    c.FillRect(static_cast<int>(x - 8), static_cast<int>(y - 2), 16, 12, LockColor);
    c.FillCircle(x, y + 3, 2, Gold);
}

void DrawQuestion(Canvas& c, float cx, float cy, Rgb color) {
    int w = Canvas::TextWidth("?", 3);
    c.Text(static_cast<int>(cx - w / 2.f), static_cast<int>(cy - 10), "?", 3, color);
}

} // namespace

Canvas RenderPreview(const LevelData& level, const PreviewOptions& options) {
    // A grid size of zero or less is drawn as one cell, so the board always has an area.
    const int gw = std::max(1, level.gridSize.x), gh = std::max(1, level.gridSize.y);
    const int containers = ContainerCount(options.levelIndex);
    const int columns = static_cast<int>(level.blindQueues.size());

    const int boardW = gw * CellSize;
    const int slotsW = containers * (SlotSize + 8);
    const int columnsW = columns * (ColumnWidth + 8);
    // The widest band sets the width; the 20 is for the two side walls. A board 7 cells wide needs
    // 7 * 56 + 20 = 412 pixels, or 460 with margins, unless the containers or columns need more.
    const int width = std::max({boardW + 2 * 10, slotsW, columnsW, 260}) + 2 * Margin;
    const int captionH = 30;
    // The extra 22 pixels hold the total printed below each front holder. With 10 holders shown
    // the band is 10 * 26 + 22 = 282 high.
    const int columnsH = options.maxHoldersShown * (HolderSize + HolderGap) + 22;
    const int slotsH = SlotSize + 24;
    const int boardH = gh * CellSize + 10;
    const int height = Margin + captionH + columnsH + slotsH + boardH + Margin;
    Canvas c(width, height, Background);

    char caption[64];
    std::snprintf(caption, sizeof caption, "Level %d  %dx%d", options.levelIndex + 1, gw, gh);
    c.Text(Margin, Margin, caption, 2, Light);

    // Columns: front holder at the bottom, nearest the containers.
    const int columnsTop = Margin + captionH;
    const int frontY = columnsTop + columnsH - 22 - HolderSize;
    // Each column's share includes an 8-pixel gap, so starting 4 pixels in puts half a gap at
    // either end and centres the row.
    const int colStart = (width - columnsW) / 2 + 4;
    for (int i = 0; i < columns; ++i) {
        const auto& items = level.blindQueues[i].column;
        int x = colStart + i * (ColumnWidth + 8) + (ColumnWidth - HolderSize) / 2;
        int shown = std::min<int>(options.maxHoldersShown, static_cast<int>(items.size()));
        for (int k = 0; k < shown; ++k) {
            int y = frontY - k * (HolderSize + HolderGap);
            const QueueItem& q = items[k];
            c.FillRect(x, y, HolderSize, HolderSize, CodeColor(q.color));
            // The veil is not opaque, so a trace of the holder's real colour stays visible in the
            // preview.
            if (q.isHidden) {
                c.FillRect(x, y, HolderSize, HolderSize, Grey, 0.85f);
                c.Text(x + 7, y + 4, "?", 2, Ink);
            }
        }
        // Counts the holders left out, above the last one drawn: 14 holders with 10 shown gives
        // "+4".
        if (static_cast<int>(items.size()) > shown) {
            std::string more = '+' + std::to_string(items.size() - shown);
            c.Text(x + HolderSize / 2 - Canvas::TextWidth(more, 1) / 2,
                   frontY - (shown - 1) * (HolderSize + HolderGap) - 12, more, 1, Light);
        }
        std::string total = std::to_string(items.size());
        c.Text(x + HolderSize / 2 - Canvas::TextWidth(total, 1) / 2, frontY + HolderSize + 6, total,
               1, Grey);
    }

    // Containers.
    const int slotsTop = columnsTop + columnsH + 8;
    const int slotStart = (width - slotsW) / 2 + 4;
    for (int i = 0; i < containers; ++i)
        c.StrokeRect(slotStart + i * (SlotSize + 8), slotsTop, SlotSize, SlotSize, 3, Grey);

    // Board: walls left, right and back (bottom); the front row is open at the top.
    const int boardTop = slotsTop + slotsH;
    const int boardLeft = (width - boardW) / 2;
    c.FillRect(boardLeft - 10, boardTop, 10, gh * CellSize + 10, Wall);
    c.FillRect(boardLeft + boardW, boardTop, 10, gh * CellSize + 10, Wall);
    c.FillRect(boardLeft - 10, boardTop + gh * CellSize, boardW + 20, 10, Wall);
    // Grid y grows upwards and canvas y downwards, so rows are flipped: the highest y lies next to
    // the containers and y = 0 at the back wall. The tile loop below uses the same flip and must
    // stay in step.
    auto centre = [&](Position p) {
        return std::pair<float, float>{boardLeft + p.x * CellSize + CellSize / 2.f,
                                       boardTop + (gh - 1 - p.y) * CellSize + CellSize / 2.f};
    };
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            int px = boardLeft + x * CellSize, py = boardTop + (gh - 1 - y) * CellSize;
            c.FillRect(px, py, CellSize, CellSize, TileEdge);
            c.FillRect(px + 2, py + 2, CellSize - 4, CellSize - 4, Tile);
        }

    // Blocks without a position or outside the grid are left out, and of two blocks on one cell
    // the later one in the list is kept. The pointers refer into level.blocks.
    std::map<std::pair<int, int>, const BlockData*> at;
    for (const BlockData& b : level.blocks)
        if (const auto& p = b.position; p && p->x >= 0 && p->y >= 0 && p->x < gw && p->y < gh)
            at[{p->x, p->y}] = &b;

    for (const auto& [cell, b] : at) {
        auto [cx, cy] = centre(*b->position);
        int px = static_cast<int>(cx - CellSize / 2.f), py = static_cast<int>(cy - CellSize / 2.f);
        if (b->IsPipe()) {
            c.FillRect(px + 4, py + 4, CellSize - 8, CellSize - 8, PipeColor);
            Position d = b->targetDirection;
            // Only a direction along a single axis is used, with y negated for the canvas: (0, 1)
            // becomes (0, -1), which is up. A zero or diagonal direction is also drawn pointing
            // up.
            bool unit = (d.x == 0) != (d.y == 0);
            float dx = unit ? static_cast<float>(d.x) : 0.f,
                  dy = unit ? -static_cast<float>(d.y) : -1.f;
            c.Arrow(cx + dx * 12, cy + dy * 12, dx, dy, 9, Light);
            // Queued colours, next first, from the back of the pipe towards its mouth.
            int n = static_cast<int>(b->attachments.size());
            for (int k = 0; k < std::min(n, 5); ++k) {
                // Centres the dots 9 pixels apart, so three sit at -9, 0 and 9. Attachments after
                // the fifth are not drawn.
                float t = (k - (std::min(n, 5) - 1) / 2.f) * 9;
                // The offset t runs at right angles to the facing, in a row 8 pixels behind the
                // centre. For a pipe facing up, the first attachment is leftmost.
                float qx = cx - dx * 8 + (-dy) * t, qy = cy - dy * 8 + dx * t;
                c.FillCircle(qx, qy, 4, CodeColor(b->attachments[k].color));
            }
            continue;
        }
        if (IsObstacle(*b)) {
            c.FillRect(px + 4, py + 4, CellSize - 8, CellSize - 8, ObstacleColor);
            for (int k = 8; k < CellSize - 8; k += 10)
                c.Line(static_cast<float>(px + k), static_cast<float>(py + 6),
                       static_cast<float>(px + 6), static_cast<float>(py + k), 2, Ink);
            continue;
        }
        const BlockState& s = b->state;
        c.FillCircle(cx, cy, CellSize * 0.4f, Ink);
        // Two pixels smaller than the dark disc beneath, which leaves an outline.
        c.FillCircle(cx, cy, CellSize * 0.4f - 2, CodeColor(s.color));
        c.FillCircle(cx, cy, CellSize * 0.12f, Ink, 0.35f);
        if (s.isHidden) {
            c.FillCircle(cx, cy, CellSize * 0.4f - 2, Grey, 0.55f);
            DrawQuestion(c, cx, cy, Ink);
        }
        // Drawn after the hidden veil, so a roll that is both hidden and frozen shows both marks.
        if (s.isFrozen) {
            c.FillCircle(cx, cy, CellSize * 0.4f, Ice, 0.45f);
            c.Ring(cx, cy, CellSize * 0.46f, 4, Ice);
        }
        // A roll flagged as both key and locked shows only the key.
        if (s.isKey)
            DrawKey(c, cx + 6, cy + 14);
        else if (s.isLocked)
            DrawLock(c, cx + 12, cy + 10);
        if (IsConnectedRoll(*b)) c.Ring(cx, cy, CellSize * 0.4f, 3, Light);
    }

    // A bridge between the partners of a pair, over both rolls, so the pair reads as one.
    for (const auto& [cell, b] : at) {
        if (!IsConnectedRoll(*b)) continue;
        const Position here = *b->position; // only blocks with a cell are in `at`
        auto [x0, y0] = centre(here);
        Position q{here.x + b->targetDirection.x, here.y + b->targetDirection.y};
        auto [x1, y1] = centre(q);
        // Trims 30% off each end. Neighbouring centres are 56 pixels apart, so the bar spans the
        // middle 22.4.
        float dx = (x1 - x0) * 0.3f, dy = (y1 - y0) * 0.3f;
        c.Line(x0 + dx, y0 + dy, x1 - dx, y1 - dy, 10, Light);
        c.Line(x0 + dx, y0 + dy, x1 - dx, y1 - dy, 4, Ink);
    }
    return c;
}

} // namespace tangle::levels
