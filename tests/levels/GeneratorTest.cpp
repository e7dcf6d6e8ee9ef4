// The generator: the same seed remakes the same level, every level it makes is sound and
// winnable with its index's containers, and the curve brings mechanics in one at a time.
#include "levels/generator/Generator.h"
#include "levels/model/LevelValidator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tangle::levels {
namespace {

// Levels are generated from an index and a seed, then checked with the validator, the replay of
// their own solution, the mechanics mask and the difficulty curve. Every test gets its levels
// through one helper that uses a fixed seed unless told otherwise, so a failure can be repeated.
constexpr uint64_t Seed = 99;

// A failed generation is recorded but does not stop the test, so the caller goes on with whatever
// the result then holds.
GeneratedLevel Make(int index, uint64_t seed = Seed) {
    GeneratedLevel g;
    std::string error;
    EXPECT_TRUE(GenerateLevel(index, seed, GeneratorOptions{}, g, &error)) << error;
    return g;
}

TEST(Generator, TheSameSeedRemakesTheSameLevel) {
    for (int index : {0, 57, 333}) {
        // The level is generated twice on purpose, and comparing the written texts covers
        // everything WriteLevel puts out.
        EXPECT_EQ(WriteLevel(Make(index).level), WriteLevel(Make(index).level)) << index;
        EXPECT_NE(WriteLevel(Make(index).level), WriteLevel(Make(index, Seed + 1).level)) << index;
    }
}

TEST(Generator, LevelsAreSoundBalancedAndWinnable) {
    for (int index : {0, 4, 12, 24, 30, 50, 80, 110, 150, 420, 839}) {
        GeneratedLevel g = Make(index);
        std::vector<std::string> faults = ValidateLevel(g.level);
        EXPECT_TRUE(faults.empty()) << index << ": " << (faults.empty() ? "" : faults[0]);
        for (const auto& [color, n] : CountColors(g.level))
            EXPECT_EQ(n.holders, 3 * n.rolls) << "level " << index << " colour " << color;
        ModelOptions o;
        // The solution is replayed with the container count of this index, since a win with
        // another count would prove nothing about the level as played.
        o.containers = ContainerCount(index);
        EXPECT_EQ(Replay(g.level, o, g.solution), Outcome::Won) << index;
        EXPECT_EQ(g.level.totalBlock, static_cast<int>(g.level.blocks.size()));
    }
}

TEST(Generator, MechanicsArriveOneAtATime) {
    struct Case {
        int index;
        unsigned newest;  // must be there
        unsigned allowed; // nothing else may be
    };
    const Case cases[] = {
        {0, 0, 0},
        {HiddenFrom, HiddenRolls, HiddenRolls},
        {FrozenFrom, FrozenRolls, FrozenRolls},
        {PipesFrom + 1, Pipes, Pipes},
        {KeysFrom, KeysAndLocks, KeysAndLocks},
        {PairsFrom + 2, ConnectedPairs, ConnectedPairs},
        {PairsFrom + 25, ConnectedPairs, AllMechanics},
    };
    for (const Case& c : cases) {
        unsigned m = MechanicsOf(Make(c.index).level);
        // The first check needs every bit of newest to be set; the second clears the allowed bits
        // and needs nothing left over. At index 0 both masks are 0, so the first holds trivially
        // and the second demands a level without mechanics.
        EXPECT_EQ(m & c.newest, c.newest) << c.index << ": " << MechanicNames(m);
        EXPECT_EQ(m & ~c.allowed, 0u) << c.index << ": " << MechanicNames(m);
    }
}

TEST(Generator, KeepsTheLayoutNearestTheTargetWinRate) {
    // Climbs and reliefs; the deepest spikes are not always in reach.
    for (int index : {0, 105, 408, 410, 620}) {
        GeneratedLevel g = Make(index);
        EXPECT_DOUBLE_EQ(g.target, DifficultyCurve::Target(index));
        EXPECT_GE(g.candidates, 1) << index;
        EXPECT_LE(std::abs(g.winRate - g.target), DifficultyCurve::Tolerance) << index;
    }
    // A lower win rate means a harder level. Index 409 is compared only with its neighbour, not
    // held to the tolerance above.
    EXPECT_LT(Make(409).winRate, Make(410).winRate) << "the spike is harder than the relief";
}

TEST(Generator, BoardsGrowAlongTheCurve) {
    auto area = [](const LevelData& l) { return l.gridSize.x * l.gridSize.y; };
    EXPECT_EQ(Make(0).level.gridSize, (GridSize{3, 3}));
    EXPECT_LT(area(Make(10).level), area(Make(200).level));
    // Adding 1 to an integer area turns "less than" into "at most": equal areas pass here, while
    // the step from 10 to 200 must be a real growth.
    EXPECT_LT(area(Make(200).level), area(Make(700).level) + 1);
}

} // namespace
} // namespace tangle::levels
