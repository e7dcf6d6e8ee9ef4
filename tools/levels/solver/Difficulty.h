// A level's difficulty as measured by players: the person model's win rate over many seeded
// games, the random player's win rate over as many, and whether the greedy player wins.
// The same seed gives the same figures on any number of threads.
#pragma once

#include "levels/model/LevelFile.h"
#include "levels/solver/PlayerModel.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tangle::levels {

struct DifficultyOptions {
    int runs = 200; // games per player and level
    uint64_t seed = 1;
    PlayerTraits traits;
};

struct LevelDifficulty {
    int index = 0;
    int runs = 0;
    int wins = 0;       // the person model's
    int randomWins = 0; // the random player's
    int outOfMoves = 0; // person-model games that ended neither won nor lost (counted lost)
    bool greedyWins = false;
    double moves = 0; // taps per person-model game, on average
    double WinRate() const { return runs ? static_cast<double>(wins) / runs : 0; }
    double RandomWinRate() const { return runs ? static_cast<double>(randomWins) / runs : 0; }
};

// The person model's share of `runs` games won, each game seeded from `seed` in turn.
double MeasureWinRate(const LevelData& level, int index, const PlayerTraits& traits, int runs,
                      uint64_t seed);

// Plays the level as level index `index` (which fixes its containers).
LevelDifficulty MeasureDifficulty(const LevelData& level, int index,
                                  const DifficultyOptions& options);

// levels[i] is played as indexes[i]; onDone is called once per level, from one thread at a time.
std::vector<LevelDifficulty>
MeasureDifficulties(const std::vector<LevelData>& levels, const std::vector<int>& indexes,
                    const DifficultyOptions& options, int threads,
                    const std::function<void(const LevelDifficulty&)>& onDone);

} // namespace tangle::levels
