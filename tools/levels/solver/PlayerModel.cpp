/*
 * Plays whole games on a BoardModel with imperfect players. Play owns the loop, the tap count and
 * the stopping rules, and takes the choice of roll as a function, which is all that separates the
 * person from the random player. The person tries candidates on copies of the board, so only Play
 * changes the real one. Chance comes from the caller's Random, so adding or reordering draws
 * changes the games a seed gives.
 */
#include "levels/solver/PlayerModel.h"
#include "levels/model/BlockKinds.h"

#include "levels/solver/GreedyPlayer.h"

#include <algorithm>
#include <cmath>

namespace tangle::levels {
namespace {

// These three must stay far outside the range of ordinary scores, so that a win outweighs and a
// loss or dead end is avoided whenever there is an alternative.
constexpr double WinScore = 1000;
constexpr double LossScore = -1000;
constexpr double StuckScore = -800;
constexpr double FreeContainerScore = 3;
constexpr double WaitingRollScore = -2; // a roll in a container no visible holder wants
constexpr double FollowUpWeight = 0.5;

int FreeContainers(const BoardModel& m) {
    return static_cast<int>(std::count(m.containers().begin(), m.containers().end(), -1));
}

// How the board looks after a move, judged only by what shows on it.
double Judge(const BoardModel& after, int lookahead) {
    if (after.outcome() == Outcome::Won) return WinScore;
    if (after.outcome() == Outcome::Lost) return LossScore;
    std::vector<int> next = after.TappableRolls();
    if (next.empty()) return StuckScore;
    double score = FreeContainerScore * FreeContainers(after);
    for (int roll : after.containers())
        if (roll >= 0 && VisibleFit(after, after.rolls()[roll].color) == 0)
            score += WaitingRollScore;
    // The follow-up is not played out; only its best visible fit counts, at half weight, so a fit
    // of 10 adds 5. Values above 2 act like 2.
    if (lookahead >= 2) {
        int best = 0;
        for (int roll : next)
            best = std::max(best, VisibleFit(after, after.rolls()[roll].color));
        score += FollowUpWeight * best;
    }
    return score;
}

int ChooseThoughtThrough(const BoardModel& m, const std::vector<int>& taps,
                         const PlayerTraits& traits, Random& rng) {
    // The rolls that look best at a glance, ties in random order.
    std::vector<std::pair<double, int>> glance;
    // Fits are whole numbers, so a random fraction below 1 reorders only equal ones; the floor
    // further down removes it again.
    for (int roll : taps)
        glance.push_back({VisibleFit(m, m.rolls()[roll].color) + rng.Unit(), roll});
    std::sort(glance.begin(), glance.end(), [](const auto& a, const auto& b) { return a > b; });
    // At least one candidate is kept. The caller must pass a non-empty list of taps, or there
    // would be no best score to read.
    glance.resize(std::min<size_t>(glance.size(), std::max(1, traits.candidates)));

    std::vector<double> scores;
    for (const auto& [fit, roll] : glance) {
        BoardModel after = m;
        after.Tap(roll);
        scores.push_back(std::floor(fit) + Judge(after, traits.lookahead));
    }
    const double best = *std::max_element(scores.begin(), scores.end());
    const double spread = std::max(1e-6, traits.hesitation);
    double total = 0;
    // Weights fall off exponentially from the best, which gets 1, so the total cannot vanish. With
    // hesitation 1.5, scores 10 and 7 weigh 1 and about 0.135, and the better is picked about 88%
    // of the time.
    for (double& s : scores)
        total += (s = std::exp((s - best) / spread));
    double pick = rng.Unit() * total;
    for (size_t i = 0; i < scores.size(); ++i) {
        pick -= scores[i];
        if (pick < 0) return glance[i].second;
    }
    // Reached only if rounding leaves pick at zero or above after the last weight.
    return glance.front().second;
}

template <class Choose>
PlayRun Play(const LevelData& level, const ModelOptions& options, Choose choose) {
    BoardModel m(level, options);
    PlayRun run;
    const int budget = MoveBudget(level);
    while (m.outcome() == Outcome::Playing && run.taps < budget) {
        std::vector<int> taps = m.TappableRolls();
        // Leaves the outcome at Playing, which is reported as outOfMoves below.
        if (taps.empty()) break;
        m.Tap(choose(m, taps));
        ++run.taps;
    }
    run.outcome = m.outcome();
    run.outOfMoves = run.outcome == Outcome::Playing;
    return run;
}

} // namespace

int MoveBudget(const LevelData& level) {
    int rolls = 0;
    for (const BlockData& b : level.blocks)
        rolls += IsRoll(b) ? 1 : b.IsPipe() ? static_cast<int>(b.attachments.size()) : 0;
    // Twenty rolls and a pipe holding five give 2 * 25 + 10 = 60 taps.
    return 2 * rolls + 10;
}

PlayRun PlayAsPerson(const LevelData& level, const ModelOptions& options,
                     const PlayerTraits& traits, Random& rng) {
    return Play(level, options, [&](const BoardModel& m, const std::vector<int>& taps) {
        if (rng.Chance(traits.mistakeRate)) return rng.Pick(taps);
        return ChooseThoughtThrough(m, taps, traits, rng);
    });
}

PlayRun PlayAtRandom(const LevelData& level, const ModelOptions& options, Random& rng) {
    return Play(level, options,
                [&](const BoardModel&, const std::vector<int>& taps) { return rng.Pick(taps); });
}

} // namespace tangle::levels
