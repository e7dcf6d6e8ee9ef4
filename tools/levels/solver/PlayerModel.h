// Players that stand in for people when a level's difficulty is measured. The person model
// sees what a player sees (tappable rolls show their colour, hidden holders do not), prefers
// rolls that an idle front holder can fill, thinks one or two moves ahead about the few rolls
// that look best, picks among near-equal moves at random and now and then taps without
// thinking. The random player taps any roll it can; it marks how forgiving a level is.
#pragma once

#include "levels/model/BoardModel.h"
#include "levels/model/LevelFile.h"
#include "levels/model/Random.h"

namespace tangle::levels {

struct PlayerTraits {
    // Share of taps made without thinking: any roll that accepts a tap.
    double mistakeRate = 0.06;
    // Moves thought through: 1 plays each candidate out, 2 also weighs the best follow-up.
    int lookahead = 2;
    // How many of the best-looking rolls are thought through.
    int candidates = 5;
    // Spread of the choice among thought-through moves: higher picks worse moves more often.
    double hesitation = 1.5;
};

struct PlayRun {
    Outcome outcome = Outcome::Playing;
    int taps = 0;
    // Ended neither won nor lost: no roll accepted a tap, or the move budget ran out.
    bool outOfMoves = false;
    bool Won() const { return outcome == Outcome::Won; }
};

// Taps a game may take: every accepted tap takes a roll off the board for good, so a game
// needs at most one tap per roll, pipe emissions included; the budget leaves room above that.
int MoveBudget(const LevelData& level);

PlayRun PlayAsPerson(const LevelData& level, const ModelOptions& options,
                     const PlayerTraits& traits, Random& rng);

PlayRun PlayAtRandom(const LevelData& level, const ModelOptions& options, Random& rng);

} // namespace tangle::levels
