/*
 * Maps a level index to its target win rate and to a recipe for its board, colours and special
 * pieces. Role and target depend on the index alone, so they can be worked out again at any time;
 * RecipeFor also draws from the caller's Random, and adding or moving a draw changes the ones
 * after it. The Sizes table gives the board and the Intros table the stretch of levels that
 * introduces each mechanic. MechanicsOf works the other way and reads the mechanics off a built
 * level.
 */
#include "levels/generator/DifficultyCurve.h"
#include "levels/model/BlockKinds.h"

#include <algorithm>
#include <array>

namespace tangle::levels {
namespace {

// A step holds until the next one's `from`. The table must stay in rising order, because RecipeFor
// keeps the last step that matches.
struct SizeStep {
    int from, width, height;
};
// Boards grow from 3x3 to 9x9.
constexpr std::array<SizeStep, 13> Sizes = {{{0, 3, 3},
                                             {3, 3, 4},
                                             {8, 4, 4},
                                             {16, 4, 5},
                                             {30, 5, 5},
                                             {55, 5, 6},
                                             {85, 6, 6},
                                             {130, 6, 7},
                                             {190, 7, 7},
                                             {270, 7, 8},
                                             {380, 8, 8},
                                             {520, 8, 9},
                                             {680, 9, 9}}};

// Covers the levels from `from` up to but not including `to`. Each stretch starts where the one
// before ends, so an index falls in at most one.
struct Intro {
    Mechanic mechanic;
    int from, to;
};
constexpr std::array<Intro, 5> Intros = {{{HiddenRolls, HiddenFrom, FrozenFrom},
                                          {FrozenRolls, FrozenFrom, PipesFrom},
                                          {Pipes, PipesFrom, KeysFrom},
                                          {KeysAndLocks, KeysFrom, PairsFrom},
                                          {ConnectedPairs, PairsFrom, CombineFrom}}};

unsigned PickMechanics(int index, Random& rng) {
    unsigned m = 0;
    for (const Intro& in : Intros) {
        if (index >= in.from && index < in.to) {
            m |= in.mechanic;
            // The first levels of a mechanic show it alone; later ones mix in known ones.
            bool mixing = index >= in.from + (in.to - in.from) * 3 / 5;
            // Mixing starts three fifths into the stretch: frozen rolls run from 30 to 49 and mix
            // from 42. Only mechanics whose own stretch is over can join, each with a chance of
            // 0.3.
            if (mixing)
                for (const Intro& known : Intros)
                    if (known.to <= in.from && rng.Chance(0.3)) m |= known.mechanic;
            return m;
        }
    }
    if (index < CombineFrom) return 0;
    // The chance for each mechanic rises from 0.4 at level 130 to 0.6 at level 730 and stays
    // there.
    double p = std::min(0.6, 0.4 + (index - CombineFrom) / 3000.0);
    for (const Intro& in : Intros)
        if (rng.Chance(p)) m |= in.mechanic;
    // When every draw misses, one mechanic is picked, so levels from CombineFrom on are never
    // plain.
    if (m == 0) m = Intros[rng.Int(0, 4)].mechanic;
    return m;
}

// Set length the trend is spread over; later levels keep the last block's shape.
constexpr double TrendLength = 840;

} // namespace

DifficultyCurve::Role DifficultyCurve::RoleOf(int index) {
    int place = index % BlockSize;
    return place == 0 ? Role::Relief : place == BlockSize - 1 ? Role::Spike : Role::Climb;
}

bool DifficultyCurve::Introduces(int index) {
    for (const Intro& in : Intros)
        if (index == in.from) return true;
    return false;
}

// The trend t runs from 0 at level 0 to 1 at level 840. At t = 1 relief is 0.85, climb 0.20 and
// spike 0.30, so level 840 gets 0.85, level 848 gets 0.65 and level 849 gets 0.35.
double DifficultyCurve::Target(int index) {
    const double t = std::min(1.0, std::max(0, index) / TrendLength);
    const double relief = 1.0 - 0.15 * t;
    const double climb = 0.04 + 0.16 * t;
    const double spike = 0.04 + 0.26 * t;
    const int place = std::max(0, index) % BlockSize;
    if (Introduces(index) || place == 0) return relief;
    // Dividing by 8, the last climbing place, makes the ninth level of a block reach the full
    // climb; the spike then drops from there.
    double target = relief - climb * place / (BlockSize - 2);
    if (place == BlockSize - 1) target = relief - climb - spike;
    return target;
}

const char* RoleName(DifficultyCurve::Role role) {
    switch (role) {
    case DifficultyCurve::Role::Relief:
        return "relief";
    case DifficultyCurve::Role::Spike:
        return "spike";
    default:
        return "climb";
    }
}

// The names follow the bit order of Mechanic, so 5 gives "hidden+pipes"; a new mechanic needs its
// name at the matching place.
std::string MechanicNames(unsigned m) {
    static const char* names[] = {"hidden", "frozen", "pipes", "keys", "pairs"};
    std::string s;
    for (int i = 0; i < 5; ++i) {
        if (!(m & (1u << i))) continue;
        if (!s.empty()) s += '+';
        s += names[i];
    }
    return s.empty() ? "plain" : s;
}

unsigned MechanicsOf(const LevelData& level) {
    unsigned m = 0;
    for (const BlockData& b : level.blocks) {
        // A pipe with nothing to emit does not count as using the mechanic.
        if (b.IsPipe() && !b.attachments.empty()) m |= Pipes;
        if (!IsRoll(b)) continue;
        if (b.state.isHidden) m |= HiddenRolls;
        if (b.state.isFrozen) m |= FrozenRolls;
        if (b.state.isKey || IsLockedRoll(b)) m |= KeysAndLocks;
        if (IsConnectedRoll(b)) m |= ConnectedPairs;
    }
    return m;
}

LevelRecipe RecipeFor(int index, Random& rng) {
    LevelRecipe r;
    r.index = index;
    for (const SizeStep& s : Sizes)
        if (index >= s.from) {
            r.width = s.width;
            r.height = s.height;
        }
    // Some variety once the basics are known: now and then a row shorter.
    if (index >= 20 && rng.Chance(0.3)) r.height -= 1;
    // Taken after the height may have shrunk, so the shares below fit the real board.
    const int area = r.width * r.height;

    r.colors = std::min(9, index < 10    ? 2
                           : index < 30  ? 3
                           : index < 60  ? 4
                           : index < 100 ? 5
                           : index < 160 ? 6
                           : index < 250 ? 7
                           : index < 400 ? 8
                                         : 9);
    r.columns = index < 15 ? 2 : index < 300 ? 3 : 4;
    // The fraction is dropped: a draw of 0.5 on a 5x5 board gives 25 x 0.5 x 0.12 = 1.5, so one
    // obstacle.
    if (index >= 15) r.obstacles = static_cast<int>(area * rng.Unit() * 0.12);
    if (index >= 30) r.empties = static_cast<int>(area * rng.Unit() * 0.08);

    r.mechanics = PickMechanics(index, rng);
    // While mechanics are still arriving one by one, their amounts stay small and mostly fixed;
    // afterwards they are drawn from wider ranges.
    const bool intro = index < CombineFrom;
    if (r.mechanics & HiddenRolls) r.hiddenShare = intro ? 0.3 : 0.2 + 0.3 * rng.Unit();
    if (r.mechanics & FrozenRolls)
        r.frozenRolls = intro ? rng.Int(1, 2) : rng.Int(1, std::min(4, 1 + index / 200));
    if (r.mechanics & Pipes) {
        r.pipes = intro ? 1 : rng.Int(1, area >= 64 ? 3 : 2);
        r.pipeLength = intro ? rng.Int(2, 3) : rng.Int(2, 5);
    }
    if (r.mechanics & KeysAndLocks) r.keys = intro ? 1 : rng.Int(1, 2);
    if (r.mechanics & ConnectedPairs) r.pairs = intro ? rng.Int(1, 2) : rng.Int(1, 3);
    if (index >= HiddenHoldersFrom && rng.Chance(0.5)) r.hiddenHolderShare = 0.1 + 0.2 * rng.Unit();

    // From level 24 the lag grows by one every 120 levels: 1 at level 24, 2 at 120, and the cap of
    // 8 from 840 on.
    r.lag = index < 5 ? 0 : index < 24 ? 1 : std::min(8, 1 + index / 120);
    return r;
}

} // namespace tangle::levels
