/*
 * Plots target and measured win rates in two panels: the whole set as dots above, and a short
 * range of levels as bars below. Both panels go through RatePanel, which maps a level and a rate
 * to pixels, so the axes, target line and measured marks of a panel agree. Rows are placed by
 * their index, which should run from 0 to one less than their number to fit the upper panel.
 * Measured marks take their colour from the level's role in the difficulty curve, not from the
 * result.
 */
#include "levels/render/DifficultyChart.h"

#include "levels/generator/DifficultyCurve.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tangle::levels {
namespace {

constexpr int MarginLeft = 70, MarginRight = 30, MarginTop = 44, PanelHeight = 240, PanelGap = 70;
constexpr double LowestRate = 0.2; // lowest win rate on the axis

constexpr Rgb ChartPaper{250, 249, 246};
constexpr Rgb AxisInk{120, 124, 132};
constexpr Rgb TextInk{40, 42, 48};
constexpr Rgb GridInk{225, 226, 230};
constexpr Rgb TargetInk{40, 42, 48};
constexpr Rgb ClimbInk{98, 140, 214};
constexpr Rgb SpikeInk{226, 96, 84};
constexpr Rgb ReliefInk{80, 170, 110};

Rgb RoleInk(int index) {
    switch (DifficultyCurve::RoleOf(index)) {
    case DifficultyCurve::Role::Spike:
        return SpikeInk;
    case DifficultyCurve::Role::Relief:
        return ReliefInk;
    default:
        return ClimbInk;
    }
}

// Maps levels first to first + count across w pixels; count must not be zero. In a close-up of 60
// levels from 400 over 840 pixels, a level is 14 wide and level 410 starts 140 from the left.
struct RatePanel {
    int x, y, w, h;
    int first, count; // levels shown
    float X(double level) const { return x + static_cast<float>((level - first) * w / count); }
    float Y(double rate) const {
        // Rescales so that LowestRate is the bottom edge and 1 the top: 0.6 lands at half height.
        // Lower rates are held at the bottom edge instead of running out of the panel.
        double v = std::clamp((rate - LowestRate) / (1 - LowestRate), 0.0, 1.0);
        return static_cast<float>(y + h - v * h);
    }
};

void DrawRateAxes(Canvas& c, const RatePanel& p, int labelEvery) {
    // v counts tenths, starting at the LowestRate of 0.2. A lower start would put several grid
    // lines on the bottom edge, because Y clamps.
    for (int v = 2; v <= 10; v += 2) {
        int y = static_cast<int>(p.Y(v / 10.0));
        c.FillRect(p.x, y, p.w, 1, GridInk);
        c.Text(p.x - 30, y - 3, std::to_string(v * 10) + "%", 1, AxisInk);
    }
    // The end of the range is included, so a tick can close the axis. labelEvery must be positive
    // for the loop to advance.
    for (int i = p.first; i <= p.first + p.count; i += labelEvery) {
        int x = static_cast<int>(p.X(i));
        c.FillRect(x, p.y + p.h, 1, 5, AxisInk);
        c.Text(x - 6, p.y + p.h + 9, std::to_string(i), 1, AxisInk);
    }
}

void DrawTargetRates(Canvas& c, const RatePanel& p, const std::vector<DifficultyRow>& rows,
                     bool steps) {
    float lastX = -1, lastY = 0;
    for (const DifficultyRow& r : rows) {
        if (r.index < p.first || r.index >= p.first + p.count) continue;
        float x0 = p.X(r.index), x1 = p.X(r.index + 1), y = p.Y(r.target);
        // Stepped, each level gets a flat piece over its full width; the next level starts where
        // it ended, so the joining line is vertical. Otherwise the line runs through the middle of
        // the levels.
        if (steps) {
            if (lastX >= 0) c.Line(lastX, lastY, x0, y, 1.5f, TargetInk);
            c.Line(x0, y, x1, y, 1.5f, TargetInk);
            lastX = x1;
        } else {
            float xm = (x0 + x1) / 2;
            if (lastX >= 0) c.Line(lastX, lastY, xm, y, 1.2f, TargetInk);
            lastX = xm;
        }
        lastY = y;
    }
}

void DrawLegend(Canvas& c, int x, int y) {
    const std::pair<Rgb, const char*> keys[] = {
        {ReliefInk, "relief"}, {ClimbInk, "climb"}, {SpikeInk, "spike"}};
    c.FillRect(x, y + 3, 18, 2, TargetInk);
    c.Text(x + 24, y, "target", 1, TextInk);
    x += 80;
    for (const auto& [color, name] : keys) {
        c.FillRect(x, y, 8, 8, color);
        c.Text(x + 12, y, std::string("measured, ") + name, 1, TextInk);
        x += 130;
    }
}

} // namespace

Canvas RenderDifficultyChart(const std::vector<DifficultyRow>& rows,
                             const DifficultyChartOptions& options) {
    const int n = std::max<int>(1, static_cast<int>(rows.size()));
    const int plotW = std::max(n, 840);
    Canvas c(MarginLeft + plotW + MarginRight, MarginTop + 2 * PanelHeight + PanelGap + 60,
             ChartPaper);
    char title[160];
    std::snprintf(title, sizeof title, "Person-model win rate: %d levels, target and measured",
                  static_cast<int>(rows.size()));
    c.Text(MarginLeft, 10, title, 2, TextInk);
    DrawLegend(c, MarginLeft, 30);

    RatePanel all{MarginLeft, MarginTop + 10, plotW, PanelHeight - 10, 0, n};
    DrawRateAxes(c, all, 100);
    DrawTargetRates(c, all, rows, false);
    for (const DifficultyRow& r : rows) {
        // Adding 0.5 puts the dot in the middle of the level's span, where the target line also
        // has its point.
        float x = all.X(r.index + 0.5), y = all.Y(r.winRate);
        c.FillRect(static_cast<int>(x) - 1, static_cast<int>(y) - 1, 3, 3, RoleInk(r.index));
    }

    // Shifts the close-up back so that it fits into the set: with 200 levels, a start of 400 and
    // 60 levels shown, it begins at 140. A set shorter than the close-up starts at 0 and is shown
    // whole.
    const int first = std::clamp(options.closeUpFirst, 0, std::max(0, n - options.closeUpLevels));
    const int count = std::min(options.closeUpLevels, n);
    RatePanel close{MarginLeft, MarginTop + PanelHeight + PanelGap, plotW, PanelHeight, first,
                    count};
    char caption[96];
    std::snprintf(caption, sizeof caption, "Close-up: levels %d to %d", first, first + count - 1);
    c.Text(MarginLeft, close.y - 18, caption, 2, TextInk);
    DrawRateAxes(c, close, DifficultyCurve::BlockSize);
    for (const DifficultyRow& r : rows) {
        if (r.index < first || r.index >= first + count) continue;
        // Two pixels are left free on either side of a bar, so a 14-pixel level gets a bar of 10.
        // Where levels are too narrow for that, the width is held at 1.
        int x0 = static_cast<int>(close.X(r.index)) + 2;
        int x1 = static_cast<int>(close.X(r.index + 1)) - 2;
        int y = static_cast<int>(close.Y(r.winRate));
        c.FillRect(x0, y, std::max(1, x1 - x0), close.y + close.h - y, RoleInk(r.index));
    }
    // Drawn after the bars, which would otherwise cover the target line.
    DrawTargetRates(c, close, rows, true);
    c.Text(MarginLeft + plotW / 2 - 40, close.y + close.h + 26, "level index", 1, TextInk);
    return c;
}

} // namespace tangle::levels
