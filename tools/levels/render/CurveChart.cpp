/*
 * Draws a column of panels over one shared horizontal level axis: roll bars, mechanic strips,
 * hidden holders, container counts and the running loss line. The vertical offsets are chained,
 * each panel starting from the one above, and the picture height is the sum of the same constants,
 * so a new panel must be added to both. Bars are placed by each report's own index but the loss
 * line by position in the list, so reports should come in level order from index 0.
 */
#include "levels/render/CurveChart.h"

#include "levels/model/BoardModel.h"

#include <algorithm>
#include <string>

namespace tangle::levels {
namespace {

constexpr int Left = 120, Right = 30, Top = 40;
constexpr int RollsH = 160, StripH = 14, LossH = 120, Gap = 26;
constexpr int Window = 40;

constexpr Rgb Paper{250, 249, 246};
constexpr Rgb Axis{120, 124, 132};
constexpr Rgb LabelInk{40, 42, 48};
constexpr Rgb Faint{225, 226, 230};
constexpr Rgb Bar{98, 140, 214};
constexpr Rgb Loss{226, 96, 84};

// The order must match MechanicColors, because the strip loop uses one index for both. Adding an
// entry also makes the picture taller, as the strips' height follows the size of this array.
const std::pair<unsigned, const char*> Mechanics[] = {{HiddenRolls, "hidden"},
                                                      {FrozenRolls, "frozen"},
                                                      {Pipes, "pipes"},
                                                      {KeysAndLocks, "keys"},
                                                      {ConnectedPairs, "pairs"}};
const Rgb MechanicColors[] = {
    {140, 140, 150}, {110, 190, 230}, {90, 96, 110}, {232, 180, 40}, {150, 100, 200}};

} // namespace

Canvas RenderCurveChart(const std::vector<LevelReport>& reports) {
    // At least 1, so that an empty set does not divide by zero in x or barW.
    const int n = std::max<int>(1, static_cast<int>(reports.size()));
    // A level gets at least one pixel of width, and small sets are stretched: 100 levels share 400
    // pixels, so each bar is 4 wide.
    const int plotW = std::max(n, 400);
    const int stripsH = static_cast<int>(std::size(Mechanics)) * StripH;
    const int holdersH = StripH;
    const int height = Top + RollsH + Gap + stripsH + holdersH + Gap + StripH + Gap + LossH + 50;
    Canvas c(Left + plotW + Right, height, Paper);
    auto x = [&](int index) { return Left + index * plotW / n; };
    const int barW = std::max(1, plotW / n);

    c.Text(Left, 12, "Difficulty curve: " + std::to_string(reports.size()) + " levels", 2,
           LabelInk);

    // Rolls per level.
    int most = 1;
    // The maximum starts at 1, so a set without rolls can still be scaled.
    for (const LevelReport& r : reports)
        most = std::max(most, r.rolls);
    int y0 = Top;
    for (int v = 0; v <= most; v += 20) {
        int y = y0 + RollsH - v * RollsH / most;
        c.FillRect(Left, y, plotW, 1, Faint);
        c.Text(Left - 30, y - 3, std::to_string(v), 1, Axis);
    }
    for (const LevelReport& r : reports) {
        int h = r.rolls * RollsH / most;
        c.FillRect(x(r.index), y0 + RollsH - h, barW, h, Bar);
    }
    c.Text(8, y0 + RollsH / 2, "rolls", 2, LabelInk);

    // Mechanics, one strip each.
    int ys = y0 + RollsH + Gap;
    for (size_t m = 0; m < std::size(Mechanics); ++m) {
        int y = ys + static_cast<int>(m) * StripH;
        c.FillRect(Left, y, plotW, StripH - 3, Faint);
        c.Text(8, y + 2, Mechanics[m].second, 1, LabelInk);
        for (const LevelReport& r : reports)
            if (r.mechanics & Mechanics[m].first)
                c.FillRect(x(r.index), y, barW, StripH - 3, MechanicColors[m]);
    }

    // Hidden holders in the columns.
    int yh = ys + stripsH;
    c.FillRect(Left, yh, plotW, StripH - 3, Faint);
    c.Text(8, yh + 2, "hidden holders", 1, LabelInk);
    for (const LevelReport& r : reports)
        if (r.hiddenHolders) c.FillRect(x(r.index), yh, barW, StripH - 3, Axis);

    // Containers.
    int yc = ys + stripsH + holdersH + Gap;
    c.Text(8, yc + 2, "containers", 1, LabelInk);
    for (const LevelReport& r : reports) {
        int k = ContainerCount(r.index);
        // The strips share a bottom edge at yc + 20 and grow upwards by 3 pixels per container: 7
        // containers start at yc with height 20, 5 start at yc + 6 with height 14.
        c.FillRect(x(r.index), yc + (7 - k) * 3, barW, StripH - 3 - (7 - k) * 3 + 9, Axis);
    }

    // Running share of greedy losses.
    int yl = yc + StripH + Gap;
    for (int v = 0; v <= 100; v += 25) {
        int y = yl + LossH - v * LossH / 100;
        c.FillRect(Left, y, plotW, 1, Faint);
        c.Text(Left - 34, y - 3, std::to_string(v) + "%", 1, Axis);
    }
    c.Text(8, yl + LossH / 2 - 10, "greedy", 2, LabelInk);
    c.Text(8, yl + LossH / 2 + 8, "loses", 2, LabelInk);
    float lastX = -1, lastY = 0;
    for (int i = 0; i < n && i < static_cast<int>(reports.size()); ++i) {
        // The window is centred on the level and cut off at the ends of the set, so level 0
        // averages levels 0 to 20 when there are enough, while a middle level averages 41.
        int from = std::max(0, i - Window / 2), to = std::min(n - 1, i + Window / 2);
        int lost = 0, count = 0;
        for (int k = from; k <= to; ++k) {
            ++count;
            lost += !reports[k].greedyWins;
        }
        float px = x(i) + barW / 2.f;
        // Dividing by the levels actually counted keeps the share right near the ends. A quarter
        // lost lies 30 of the 120 pixels above the base.
        float py = yl + LossH - static_cast<float>(lost) / count * LossH;
        // A negative lastX means there is no earlier point to join yet.
        if (lastX >= 0) c.Line(lastX, lastY, px, py, 2.5f, Loss);
        lastX = px;
        lastY = py;
    }

    // Level index axis.
    int ya = yl + LossH + 8;
    for (int i = 0; i < n; i += 100) {
        c.FillRect(x(i), ya - 4, 1, 6, Axis);
        c.Text(x(i) - 6, ya + 6, std::to_string(i), 1, Axis);
    }
    c.Text(Left + plotW / 2 - 40, ya + 22, "level index", 1, LabelInk);
    return c;
}

} // namespace tangle::levels
