/*
 * Searches the tree of tap orders depth first, with one Frame for each board on the current path.
 * Solve first turns away levels that fail simple checks, then takes the next tap of the top frame,
 * plays it on a copy and pushes the child if its hash is new and it still has a roll to tap. A
 * frame with no taps left is popped, which is how the search backs up. A win reads its path off
 * the stack, an emptied stack gives NotWinnable, and reaching a limit gives Unknown.
 */
#include "levels/solver/Solver.h"

#include "levels/model/LevelValidator.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace tangle::levels {
namespace {

using Clock = std::chrono::steady_clock;

// Higher is tried first: rolls that idle front holders can start on at once, then rolls
// whose holders come next, then rolls that open the board up.
int TapScore(const BoardModel& m, int i) {
    const BoardModel::Roll& r = m.rolls()[i];
    // Unlike VisibleFit, this reads holder colours whether or not they show. One idle front match
    // and one match behind a front make 108, so a front match outweighs the small bonuses below.
    int score = 0;
    for (const BoardModel::Column& c : m.columns()) {
        if (!c.HasFront()) continue;
        if (!c.busy && c.items[c.front].color == r.color) score += 100;
        if (c.front + 1 < static_cast<int>(c.items.size()) && c.items[c.front + 1].color == r.color)
            score += 8;
    }
    if (r.key) score += 20;
    const Position around[4] = {{r.cell.x + 1, r.cell.y},
                                {r.cell.x - 1, r.cell.y},
                                {r.cell.x, r.cell.y + 1},
                                {r.cell.x, r.cell.y - 1}};
    for (Position n : around) {
        int other = m.RollAt(n);
        if (other >= 0 && !m.rolls()[other].movable) score += 3;
    }
    if (r.connected) score -= 5;
    return score;
}

// Scores are negated so that an ascending sort puts the highest first; equal scores fall back to
// the lower roll index, which keeps the order repeatable.
std::vector<int> OrderedTaps(const BoardModel& m) {
    std::vector<int> taps = m.TappableRolls();
    std::vector<std::pair<int, int>> scored;
    for (int t : taps)
        scored.push_back({-TapScore(m, t), t});
    std::stable_sort(scored.begin(), scored.end());
    for (size_t i = 0; i < taps.size(); ++i)
        taps[i] = scored[i].second;
    return taps;
}

// A board on the current path with its ordered taps; next is the first one not yet tried, so the
// search resumes there after a child is popped.
struct Frame {
    BoardModel model;
    std::vector<int> taps;
    size_t next = 0;
    Position tapped; // the tap that led here
};

} // namespace

const char* VerdictName(Verdict v) {
    switch (v) {
    case Verdict::Winnable:
        return "winnable";
    case Verdict::NotWinnable:
        return "not winnable";
    default:
        return "unknown";
    }
}

SolveResult Solve(const LevelData& level, const ModelOptions& options, const SolveLimits& limits) {
    SolveResult result;
    auto start = Clock::now();
    // Returns a copy of result, so taps and states must be up to date before the call.
    auto finish = [&](Verdict v, std::string reason) {
        result.verdict = v;
        result.reason = std::move(reason);
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return result;
    };

    // A shortage of holders settles the matter without a search: 2 rolls need 6 holders, so 5 fail
    // here.
    for (const auto& [color, n] : CountColors(level))
        if (n.holders < 3 * n.rolls)
            return finish(Verdict::NotWinnable, "colour " + std::to_string(color) + " has " +
                                                    std::to_string(n.holders) +
                                                    " knot holders for " + std::to_string(n.rolls) +
                                                    " rolls; each roll needs three");

    BoardModel initial(level, options);
    if (initial.LiveRolls() == 0) return finish(Verdict::NotWinnable, "the level has no rolls");
    if (initial.TappableRolls().empty())
        return finish(Verdict::NotWinnable, "no roll can be tapped at the start");

    std::unordered_set<uint64_t> seen;
    seen.insert(initial.Hash());
    std::vector<Frame> stack;
    stack.push_back(Frame{initial, OrderedTaps(initial), 0, {}});
    long lost = 0, stuck = 0;
    // Rolls still queued in pipes count too, so the closing message compares against everything
    // the level holds.
    const int total = initial.LiveRolls() + [&] {
        int queued = 0;
        for (const BoardModel::Pipe& p : initial.pipes())
            queued += static_cast<int>(p.colors.size());
        return queued;
    }();
    int mostCleared = 0;
    while (!stack.empty()) {
        // The clock is read only when the state count is a multiple of 64, so the time limit can
        // be overrun by a few dozen taps.
        if ((result.states & 63) == 0) {
            double spent = std::chrono::duration<double>(Clock::now() - start).count();
            if (spent > limits.seconds)
                return finish(Verdict::Unknown, "time limit reached after " +
                                                    std::to_string(result.states) + " states");
        }
        if (result.states >= limits.states)
            return finish(Verdict::Unknown,
                          "state limit reached after " + std::to_string(result.states) + " states");
        // This reference points into the stack, so it must not be used after the pop or push
        // below.
        Frame& top = stack.back();
        if (top.next >= top.taps.size()) {
            stack.pop_back();
            continue;
        }
        int roll = top.taps[top.next++];
        BoardModel child = top.model;
        Position cell = child.rolls()[roll].cell;
        child.Tap(roll);
        ++result.states;
        int cleared = 0;
        for (const BoardModel::Roll& r : child.rolls())
            cleared += r.gone;
        mostCleared = std::max(mostCleared, cleared);
        if (child.outcome() == Outcome::Won) {
            // The first frame is the starting board, which no tap led to, so the path begins at 1.
            // The winning child is never pushed, so its own cell is added last.
            for (size_t i = 1; i < stack.size(); ++i)
                result.taps.push_back(stack[i].tapped);
            result.taps.push_back(cell);
            return finish(Verdict::Winnable, "");
        }
        if (child.outcome() == Outcome::Lost) {
            ++lost;
            continue;
        }
        // Boards reached by different tap orders share a hash and are expanded only once.
        if (!seen.insert(child.Hash()).second) continue;
        std::vector<int> taps = OrderedTaps(child);
        if (taps.empty()) {
            ++stuck;
            continue;
        }
        stack.push_back(Frame{std::move(child), std::move(taps), 0, cell});
    }
    return finish(Verdict::NotWinnable,
                  "every order of taps loses or gets stuck; the best clears " +
                      std::to_string(mostCleared) + " of " + std::to_string(total) + " rolls (" +
                      std::to_string(result.states) + " states, " + std::to_string(lost) +
                      " losses, " + std::to_string(stuck) + " dead ends)");
}

Outcome Replay(const LevelData& level, const ModelOptions& options,
               const std::vector<Position>& taps, int* refusedAt) {
    // Stops at the first refused tap and reports its index, or -1 if all were accepted. The
    // returned outcome is the board at that point, so it does not by itself tell a refusal from a
    // sequence that ended early.
    BoardModel m(level, options);
    for (size_t i = 0; i < taps.size(); ++i)
        if (!m.TapCell(taps[i])) {
            if (refusedAt) *refusedAt = static_cast<int>(i);
            return m.outcome();
        }
    if (refusedAt) *refusedAt = -1;
    return m.outcome();
}

std::string FormatTaps(const std::vector<Position>& taps) {
    std::string s;
    for (const Position& p : taps) {
        if (!s.empty()) s += ' ';
        s += std::to_string(p.x) + "," + std::to_string(p.y);
    }
    return s;
}

} // namespace tangle::levels
