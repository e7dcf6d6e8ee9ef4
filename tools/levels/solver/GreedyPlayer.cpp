/*
 * Plays a level by taking, at every step, the tappable roll with the highest key on the current
 * board, where VisibleFit counts first and no later move is considered.
 */
#include "levels/solver/GreedyPlayer.h"

#include <tuple>

namespace tangle::levels {

int VisibleFit(const BoardModel& m, int color) {
    int fit = 0;
    for (const BoardModel::Column& c : m.columns()) {
        if (!c.HasFront()) continue;
        if (!c.busy && c.Visible(c.front) && c.items[c.front].color == color) fit += 10;
        int behind = c.front + 1;
        if (behind < static_cast<int>(c.items.size()) && c.Visible(behind) &&
            c.items[behind].color == color)
            fit += 1;
    }
    return fit;
}

GreedyResult PlayGreedy(const LevelData& level, const ModelOptions& options) {
    BoardModel m(level, options);
    GreedyResult result;
    while (m.outcome() == Outcome::Playing) {
        int best = -1;
        std::tuple<int, int, int> bestKey{};
        for (int i : m.TappableRolls()) {
            const BoardModel::Roll& r = m.rolls()[i];
            // Tuples compare from left to right, so fit decides first, then the larger y, then the
            // smaller x. A fit of 11 (one idle front, one behind) beats 10 wherever the rolls lie.
            std::tuple<int, int, int> key{VisibleFit(m, r.color), r.cell.y, -r.cell.x};
            if (best < 0 || key > bestKey) {
                best = i;
                bestKey = key;
            }
        }
        if (best < 0) break;
        m.Tap(best);
        ++result.taps;
    }
    result.outcome = m.outcome();
    return result;
}

} // namespace tangle::levels
