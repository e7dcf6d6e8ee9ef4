/*
 * Estimates how hard a level is by playing it many times with simulated players and counting the
 * results. Each game gets its own generator, seeded from a sequence that depends on the given
 * seed, so one game's random draws do not shift the next. MeasureDifficulties spreads levels over
 * threads; a level's seeds depend on its index and not on the thread that measures it.
 */
#include "levels/solver/Difficulty.h"

#include "levels/model/BoardModel.h"
#include "levels/model/Parallel.h"
#include "levels/solver/GreedyPlayer.h"

#include <mutex>

namespace tangle::levels {

namespace {

ModelOptions ModelFor(int index) {
    ModelOptions model;
    model.containers = ContainerCount(index);
    return model;
}

} // namespace

double MeasureWinRate(const LevelData& level, int index, const PlayerTraits& traits, int runs,
                      uint64_t seed) {
    const ModelOptions model = ModelFor(index);
    Random seeds(seed);
    int wins = 0;
    for (int run = 0; run < runs; ++run) {
        Random person(seeds.Next());
        wins += PlayAsPerson(level, model, traits, person).Won();
    }
    // Without runs the rate is 0 rather than a division by zero.
    return runs ? static_cast<double>(wins) / runs : 0;
}

LevelDifficulty MeasureDifficulty(const LevelData& level, int index,
                                  const DifficultyOptions& options) {
    const ModelOptions model = ModelFor(index);
    LevelDifficulty d;
    d.index = index;
    d.runs = options.runs;
    d.greedyWins = PlayGreedy(level, model).Won();
    // One stream per level index, one seed per game drawn from it in order.
    Random seeds(options.seed, static_cast<uint64_t>(index));
    long taps = 0;
    for (int run = 0; run < options.runs; ++run) {
        Random person(seeds.Next());
        PlayRun r = PlayAsPerson(level, model, options.traits, person);
        d.wins += r.Won();
        d.outOfMoves += r.outOfMoves;
        taps += r.taps;
        // The person's seed is drawn before the random player's in each round. Changing that order
        // would change the results for a given seed.
        Random random(seeds.Next());
        d.randomWins += PlayAtRandom(level, model, random).Won();
    }
    d.moves = options.runs ? static_cast<double>(taps) / options.runs : 0;
    return d;
}

std::vector<LevelDifficulty>
MeasureDifficulties(const std::vector<LevelData>& levels, const std::vector<int>& indexes,
                    const DifficultyOptions& options, int threads,
                    const std::function<void(const LevelDifficulty&)>& onDone) {
    std::vector<LevelDifficulty> out(levels.size());
    std::mutex lock;
    // The result vector has its full size before the threads start and each job writes only its
    // own slot, so that needs no lock. indexes must have an entry for each level.
    RunInParallel(static_cast<int>(levels.size()), threads, [&](int i) {
        out[i] = MeasureDifficulty(levels[i], indexes[i], options);
        // Callbacks run on the worker threads, one at a time, in the order levels finish. A slow
        // one holds up other threads that have a result to report.
        std::lock_guard<std::mutex> guard(lock);
        if (onDone) onDone(out[i]);
    });
    return out;
}

} // namespace tangle::levels
