// The difficulty curve of the shipped set: for each level index, how big the board is, how
// many colours and columns it has, which mechanics it uses and how far the knot holders run
// ahead of the easy order. Mechanics arrive one at a time, then combine.
#pragma once

#include "levels/model/LevelFile.h"
#include "levels/model/Random.h"

#include <string>

namespace tangle::levels {

enum Mechanic : unsigned {
    HiddenRolls = 1,
    FrozenRolls = 2,
    Pipes = 4,
    KeysAndLocks = 8,
    ConnectedPairs = 16,
};
constexpr unsigned AllMechanics = 31;
std::string MechanicNames(unsigned mechanics);
// The mechanics a level really uses.
unsigned MechanicsOf(const LevelData& level);

// First level index of each mechanic, in the order they arrive; each opens a block of ten, on
// its easy first level.
constexpr int HiddenFrom = 10, FrozenFrom = 30, PipesFrom = 50, KeysFrom = 70, PairsFrom = 100,
              CombineFrom = 130;
// Knot holders may start under a hide panel from this index on.
constexpr int HiddenHoldersFrom = 60;

// The win rate the person model should have on each level: within each block of ten levels
// it climbs for nine levels and spikes on the tenth, the block's hardest; the next block opens
// with a relief level. Blocks get harder over the set, and spikes deeper. A level whose
// mechanic is new is an easy one.
class DifficultyCurve {
  public:
    static constexpr int BlockSize = 10;
    // How far a measured win rate may lie from the target and still count as on the curve.
    static constexpr double Tolerance = 0.1;
    enum class Role { Relief, Climb, Spike };

    static Role RoleOf(int index);
    static double Target(int index);
    // The first level of a mechanic.
    static bool Introduces(int index);
};
const char* RoleName(DifficultyCurve::Role role);

struct LevelRecipe {
    int index = 0;
    int width = 3, height = 3;
    int colors = 2;
    int columns = 2;
    int obstacles = 0;
    int empties = 0;
    unsigned mechanics = 0;
    double hiddenShare = 0; // of the rolls behind the front row
    int frozenRolls = 0;
    int pipes = 0;
    int pipeLength = 0; // most colours one pipe emits
    int keys = 0;       // key and lock pairs
    int pairs = 0;      // connected pairs
    double hiddenHolderShare = 0;
    int lag = 0;       // how many rolls ahead of the easy order holders may come
    double spread = 0; // how many rolls further back each of a roll's holders may come
};

LevelRecipe RecipeFor(int index, Random& rng);

} // namespace tangle::levels
