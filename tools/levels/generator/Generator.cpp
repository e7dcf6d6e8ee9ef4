/*
 * Builds levels that the solver can win and whose measured win rate lies near the curve's target.
 * One try places obstacles, gaps and pipes, paints the rolls, adds special rolls, finds an order
 * in which the rolls can land, and deals the knot holders to follow it. GenerateLevel repeats such
 * tries, makes the recipe harder or easier after each measurement, and lets fresh games choose
 * among the nearest few. GenerateSet does this for a range of levels on several threads and saves
 * them. Random streams come from the seed, level index and attempt, so a level's draws do not
 * depend on which thread makes it.
 */
#include "levels/generator/Generator.h"
#include "levels/model/BlockKinds.h"

#include "levels/model/BoardModel.h"
#include "levels/model/Palette.h"
#include "levels/model/Parallel.h"
#include "levels/solver/Difficulty.h"
#include "levels/solver/GreedyPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>

namespace tangle::levels {
namespace {

enum class Kind { Roll, Obstacle, Empty, Pipe };

// One cell of the board while it is being planned. Which fields count depends on the kind: `color`
// and the flags belong to rolls, `emits` to pipes, and `step` to pipes and connected rolls.
struct CellPlan {
    Kind kind = Kind::Roll;
    int color = 0;
    bool hidden = false, frozen = false, key = false, locked = false, connected = false;
    Position step;          // to the partner, or the pipe's facing
    std::vector<int> emits; // a pipe's colours
    // Set on the cell a pipe faces. It may be a roll or a gap; marking it keeps other pipes and
    // special rolls off it, so that the pipe's exit is not tied up.
    bool pipeTarget = false;
    // Being hidden is left out on purpose: a roll has at most one of these traits, but any roll
    // behind the front row may be hidden as well.
    bool Special() const { return frozen || key || locked || connected || pipeTarget; }
};

class Layout {
  public:
    Layout(int w, int h) : w_(w), h_(h), cells_(static_cast<size_t>(w) * h) {}
    // Cells are stored row by row without a bounds check, so a neighbour's position must pass
    // Inside first.
    CellPlan& at(Position p) { return cells_[static_cast<size_t>(p.y) * w_ + p.x]; }
    bool Inside(Position p) const { return p.x >= 0 && p.y >= 0 && p.x < w_ && p.y < h_; }
    int w() const { return w_; }
    int h() const { return h_; }
    // Returns a list of positions made at the time of the call, so callers may change cells while
    // they go through it. The front row is the last one, y = h - 1.
    std::vector<Position> Cells(Kind kind, bool frontRowToo) {
        std::vector<Position> out;
        for (int y = 0; y < (frontRowToo ? h_ : h_ - 1); ++y)
            for (int x = 0; x < w_; ++x)
                if (at({x, y}).kind == kind) out.push_back({x, y});
        return out;
    }

  private:
    int w_, h_;
    std::vector<CellPlan> cells_;
};

constexpr Position Steps[4] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};

Position Add(Position a, Position b) {
    return {a.x + b.x, a.y + b.y};
}

// Takes cells only from behind the front row, so each front cell stays a roll. Obstacles and gaps
// share one shuffled list and one counter, which keeps them from claiming the same cell; when the
// list runs out, fewer are placed than the recipe asks for.
void PlaceStatics(Layout& L, const LevelRecipe& r, Random& rng) {
    std::vector<Position> back = L.Cells(Kind::Roll, false);
    rng.Shuffle(back);
    size_t next = 0;
    for (int i = 0; i < r.obstacles && next < back.size(); ++i)
        L.at(back[next++]).kind = Kind::Obstacle;
    for (int i = 0; i < r.empties && next < back.size(); ++i)
        L.at(back[next++]).kind = Kind::Empty;
    for (int p = 0; p < r.pipes; ++p) {
        // Collected again for each pipe, because the one before turned a roll into a pipe and
        // reserved the cell it faces.
        std::vector<std::pair<Position, Position>> options;
        for (Position c : L.Cells(Kind::Roll, false))
            for (Position s : Steps) {
                // A reserved cell can neither become a pipe nor be faced by a second one.
                if (L.at(c).pipeTarget) continue;
                Position t = Add(c, s);
                if (!L.Inside(t) || L.at(t).pipeTarget) continue;
                if (L.at(t).kind != Kind::Roll && L.at(t).kind != Kind::Empty) continue;
                // Mostly facing the open front, where emitted rolls are easiest to reach.
                int weight = s.y == 1 ? 3 : s.y == 0 ? 1 : 0;
                // Repeating an entry gives it more weight in the even pick below. A cell open to
                // the front and both sides adds 3 + 1 + 1 entries, so the front is chosen three
                // times in five; facing backwards adds none.
                for (int k = 0; k < weight; ++k)
                    options.push_back({c, s});
            }
        if (options.empty()) break;
        auto [cell, step] = rng.Pick(options);
        CellPlan& pipe = L.at(cell);
        pipe.kind = Kind::Pipe;
        pipe.step = step;
        // Only the length is settled here; the zeros are replaced by PaintColors, which must
        // therefore run after the pipes are placed. The inner min keeps the lower bound from
        // passing the upper one when pipeLength is 1.
        pipe.emits.assign(static_cast<size_t>(rng.Int(std::min(2, r.pipeLength), r.pipeLength)), 0);
        L.at(Add(cell, step)).pipeTarget = true;
    }
}

// Spreads the colours evenly over the rolls on the board and those the pipes will emit. The pool
// holds exactly one colour for each of them, so the two loops at the end use it up.
void PaintColors(Layout& L, const LevelRecipe& r, Random& rng) {
    std::vector<Position> rolls = L.Cells(Kind::Roll, true);
    std::vector<Position> pipes = L.Cells(Kind::Pipe, true);
    size_t total = rolls.size();
    for (Position p : pipes)
        total += L.at(p).emits.size();
    std::vector<int> codes(ColorCodes.begin(), ColorCodes.end());
    rng.Shuffle(codes);
    // At most half as many colours as rolls, so that each colour comes up at least twice. With 9
    // rolls and 5 colours asked for, 4 are used, on 3, 2, 2 and 2 rolls. The palette must hold at
    // least this many codes.
    int colors = std::max(1, std::min<int>(r.colors, static_cast<int>(total / 2)));
    std::vector<int> pool;
    for (size_t i = 0; i < total; ++i)
        pool.push_back(codes[i % colors]);
    rng.Shuffle(pool);
    size_t k = 0;
    for (Position p : rolls)
        L.at(p).color = pool[k++];
    for (Position p : pipes)
        for (int& c : L.at(p).emits)
            c = pool[k++];
}

// Pairs go first because they need two plain rolls side by side, which get scarcer once keys,
// locks and ice have taken theirs. Each kind stops early when no suitable roll is left, so the
// recipe's numbers are upper limits.
void PlaceMechanics(Layout& L, const LevelRecipe& r, Random& rng) {
    // Worked out afresh on each call, since every piece placed makes another roll special.
    auto plainRolls = [&](bool frontRowToo) {
        std::vector<Position> out;
        for (Position p : L.Cells(Kind::Roll, frontRowToo))
            if (!L.at(p).Special()) out.push_back(p);
        return out;
    };
    for (int i = 0; i < r.pairs; ++i) {
        std::vector<std::pair<Position, Position>> options;
        for (Position a : plainRolls(true))
            for (Position s : Steps) {
                Position b = Add(a, s);
                if (L.Inside(b) && L.at(b).kind == Kind::Roll && !L.at(b).Special())
                    options.push_back({a, s});
            }
        if (options.empty()) break;
        auto [a, s] = rng.Pick(options);
        Position b = Add(a, s);
        L.at(a).connected = L.at(b).connected = true;
        // The two partners point at each other: a step of {1, 0} on one means {-1, 0} on the
        // other.
        L.at(a).step = s;
        L.at(b).step = {-s.x, -s.y};
    }
    for (int i = 0; i < r.keys; ++i) {
        std::vector<Position> back = plainRolls(false);
        if (back.empty()) break;
        Position lock = rng.Pick(back);
        // Marked before the key is drawn, so that the key cannot land on the same roll. If no
        // plain roll remains for the key, the mark is taken back, because a lock must not be left
        // without its key.
        L.at(lock).locked = true;
        std::vector<Position> any = plainRolls(true);
        if (any.empty()) {
            L.at(lock).locked = false;
            break;
        }
        L.at(rng.Pick(any)).key = true;
    }
    for (int i = 0; i < r.frozenRolls; ++i) {
        std::vector<Position> any = plainRolls(true);
        if (any.empty()) break;
        L.at(rng.Pick(any)).frozen = true;
    }
    if (r.hiddenShare > 0)
        for (Position p : L.Cells(Kind::Roll, false))
            if (rng.Chance(r.hiddenShare)) L.at(p).hidden = true;
}

// A gap yields no block at all, and an obstacle keeps the defaults of BlockData apart from its
// position.
LevelData ToLevel(Layout& L) {
    LevelData level;
    level.gridSize = {L.w(), L.h()};
    for (int y = 0; y < L.h(); ++y)
        for (int x = 0; x < L.w(); ++x) {
            CellPlan& c = L.at({x, y});
            if (c.kind == Kind::Empty) continue;
            BlockData b;
            b.position = {x, y};
            if (c.kind == Kind::Pipe) {
                b.type = PipeType;
                b.targetDirection = c.step;
                for (int color : c.emits) {
                    AttachmentData a;
                    a.color = color;
                    b.attachments.push_back(a);
                }
            } else if (c.kind == Kind::Roll) {
                b.type = c.connected ? LinkedType : 0;
                b.targetDirection = c.connected ? c.step : Position{};
                // The values are matched by position, with locked before key, the reverse of their
                // order in CellPlan.
                b.state = BlockState{c.hidden, c.frozen, c.locked, c.key, 0, c.color};
            }
            level.blocks.push_back(std::move(b));
        }
    level.totalBlock = static_cast<int>(level.blocks.size());
    return level;
}

// An order of landings the board allows when every roll is cleared at once; empty when
// random play keeps getting stuck.
std::vector<int> PlanColors(const LevelData& level, int containers, Random& rng) {
    ModelOptions o;
    o.containers = containers;
    o.clearOnArrival = true;
    // Each try starts from a fresh board and taps at random. Running out of taps before the win
    // ends the try; after eight failed tries the empty plan tells TryOnce to give the layout up.
    for (int attempt = 0; attempt < 8; ++attempt) {
        BoardModel m(level, o);
        while (m.outcome() == Outcome::Playing) {
            std::vector<int> taps = m.TappableRolls();
            if (taps.empty()) break;
            m.Tap(rng.Pick(taps));
        }
        if (m.outcome() != Outcome::Won) continue;
        std::vector<int> colors;
        // Arrivals are indexes into the model's rolls, in the order they landed; only their
        // colours are needed for dealing.
        for (int roll : m.arrivals())
            colors.push_back(m.rolls()[roll].color);
        return colors;
    }
    return {};
}

// Three holders per landing, in the planned order shuffled by up to `lag` rolls, each holder
// moved back by up to `spread` more, so a roll may wait in its container for its last holders.
// Each goes to the back of one of the shorter columns, mostly a different column for each of a
// roll's three, so the columns do not read as copies of each other.
void DealHolders(LevelData& level, const std::vector<int>& plan, const LevelRecipe& r,
                 Random& rng) {
    // The key is a place in the dealing order, measured in landings; the roll is its index in the
    // plan.
    struct Holder {
        double key;
        int roll;
    };
    std::vector<Holder> holders;
    for (size_t i = 0; i < plan.size(); ++i) {
        // With lag 0 each landing draws a key inside its own unit, so the planned order holds.
        // With lag 2 the first landing's key lies between 0 and 2.999, so its holders may come
        // after those of the next two.
        double key = static_cast<double>(i) + rng.Unit() * (r.lag + 0.999);
        // The steps of 0.001 keep a roll's three holders close together while spread is 0. A
        // spread of 6 can push any of them back by up to six landings.
        for (int h = 0; h < 3; ++h)
            holders.push_back({key + h * 1e-3 + rng.Unit() * r.spread, static_cast<int>(i)});
    }
    // A stable sort leaves equal keys in the order they were made, so ties do not depend on the
    // library.
    std::stable_sort(holders.begin(), holders.end(),
                     [](const Holder& a, const Holder& b) { return a.key < b.key; });
    level.blindQueues.assign(static_cast<size_t>(r.columns), BlindQueueColumn{});
    auto length = [&](int c) { return level.blindQueues[c].column.size(); };
    std::vector<std::vector<int>> used(plan.size());
    for (const Holder& holder : holders) {
        // A column may be at most one longer than the shortest to be chosen: with lengths 4, 5 and
        // 6 only the first two qualify. The lengths therefore never differ by more than two.
        size_t shortest = SIZE_MAX;
        for (int c = 0; c < r.columns; ++c)
            shortest = std::min(shortest, length(c));
        std::vector<int> options;
        const std::vector<int>& taken = used[holder.roll];
        for (int c = 0; c < r.columns; ++c) {
            bool fresh = std::find(taken.begin(), taken.end(), c) == taken.end();
            if (length(c) <= shortest + 1 && (fresh || rng.Chance(0.25))) options.push_back(c);
        }
        // Reached when the short columns all hold a holder of this roll and the chance of
        // repeating one failed. With two columns the third holder always has to repeat, so some
        // column must be allowed here.
        if (options.empty())
            for (int c = 0; c < r.columns; ++c)
                if (length(c) == shortest) options.push_back(c);
        int column = rng.Pick(options);
        used[holder.roll].push_back(column);
        QueueItem item;
        item.color = plan[holder.roll];
        item.isHidden = rng.Chance(r.hiddenHolderShare);
        level.blindQueues[column].column.push_back(item);
    }
}

// The level is filled in only when `winnable` is true.
struct Candidate {
    GeneratedLevel level;
    bool winnable = false;
};

// Makes one layout and returns early with `winnable` false as soon as a stage fails. Checking for
// an empty plan before dealing spares the solver boards on which random play got stuck.
Candidate TryOnce(const LevelRecipe& recipe, Random& rng, const GeneratorOptions& options) {
    Candidate c;
    Layout L(recipe.width, recipe.height);
    PlaceStatics(L, recipe, rng);
    PaintColors(L, recipe, rng);
    PlaceMechanics(L, recipe, rng);
    LevelData level = ToLevel(L);
    const int containers = ContainerCount(recipe.index);
    std::vector<int> plan = PlanColors(level, containers, rng);
    if (plan.empty()) return c;
    DealHolders(level, plan, recipe, rng);

    ModelOptions model;
    model.containers = containers;
    SolveResult solved = Solve(level, model, options.solve);
    // A search without a definite answer is refused just like a lost one, so only levels with a
    // known solution get through.
    if (solved.verdict != Verdict::Winnable) return c;
    // Which lock a key opens is the game's choice: the solution must win either way.
    ModelOptions other = model;
    other.keyChoice = KeyChoice::LastBuilt;
    if (Replay(level, other, solved.taps) != Outcome::Won) return c;

    c.winnable = true;
    c.level.level = std::move(level);
    c.level.recipe = recipe;
    // Reads the stored level, because the local one has just been moved from.
    c.level.mechanics = MechanicsOf(c.level.level);
    c.level.greedyWins = PlayGreedy(c.level.level, model).Won();
    c.level.solverStates = solved.states;
    c.level.solution = std::move(solved.taps);
    return c;
}

// A recipe made harder by `hardness` in [0, 1]: holders further out of the easy order, a
// roll's holders further apart, more colours, and more holders under a hide panel.
LevelRecipe Harden(const LevelRecipe& base, double hardness) {
    // At level 240 with hardness 0.5 the lag grows by 0.5 x 5 = 2.5, rounded to 3, the spread
    // becomes 3, one colour is added and the hidden share rises by 0.15. Levels before
    // HiddenHoldersFrom keep their holders in view however hard they get.
    LevelRecipe r = base;
    r.lag = base.lag + static_cast<int>(std::lround(hardness * std::min(10, 2 + base.index / 80)));
    r.spread = hardness * 6;
    r.colors = std::min(9, base.colors + static_cast<int>(std::lround(hardness * 2)));
    if (base.index >= HiddenHoldersFrom)
        r.hiddenHolderShare = std::min(0.6, base.hiddenHolderShare + 0.3 * hardness);
    return r;
}

// Boards that keep failing the solver get fewer special pieces.
void Simplify(LevelRecipe& r) {
    r.lag = std::max(0, r.lag - 1);
    r.frozenRolls = std::min(r.frozenRolls, 1);
    r.pipes = std::min(r.pipes, 1);
    r.keys = std::min(r.keys, 1);
    r.pairs = std::min(r.pairs, 1);
}

} // namespace

bool GenerateLevel(int index, uint64_t seed, const GeneratorOptions& options, GeneratedLevel& out,
                   std::string* error) {
    // The base recipe is drawn once, so all attempts at a level vary the same board size and
    // mechanics.
    Random recipeRng(seed, static_cast<uint64_t>(index) * 2 + 1);
    const LevelRecipe base = RecipeFor(index, recipeRng);
    const double target = DifficultyCurve::Target(index);
    // Gives the seed for one attempt's games: stage 0 for the first measure, stage 1 for the
    // confirming one. Each attempt owns three neighbouring stream numbers, 4 x attempt + 2 for the
    // layout, + 3 and + 4 for the games, so attempts at a level never share one.
    auto gamesSeed = [&](int attempt, int stage) {
        return Random(seed, (static_cast<uint64_t>(index) << 20) + 4 * attempt + 3 + stage).Next();
    };
    // Start as hard as the target asks, then step towards it from what each candidate measures.
    double hardness = std::clamp((1 - target) * 1.5, 0.0, 1.0), step = 0.3;
    // Spikes sit far from the usual layout and need a wider search.
    const bool spike = DifficultyCurve::RoleOf(index) == DifficultyCurve::Role::Spike;
    const int candidates = spike ? 3 * options.candidates : options.candidates;
    const int maxAttempts = spike ? 3 * options.maxAttempts : options.maxAttempts;
    // The nearest few, by their first measure, with the attempt that made each.
    std::vector<std::pair<Candidate, int>> nearest;
    int measured = 0, attempt = 0;
    // Attempts count every layout tried, while `measured` counts only winnable ones; either limit
    // ends the search.
    for (; attempt < maxAttempts && measured < candidates; ++attempt) {
        Random rng(seed, (static_cast<uint64_t>(index) << 20) + 4 * attempt + 2);
        LevelRecipe recipe = Harden(base, hardness);
        // In the second half of the attempts the recipe is also cut back. It is built anew from
        // the base each time, so the cuts do not add up.
        if (attempt >= maxAttempts / 2) Simplify(recipe);
        Candidate c = TryOnce(recipe, rng, options);
        if (!c.winnable) continue;
        ++measured;
        const double rate = MeasureWinRate(c.level.level, index, options.traits, options.runs,
                                           gamesSeed(attempt, 0));
        c.level.winRate = rate;
        c.level.target = target;
        nearest.push_back({std::move(c), attempt});
        std::sort(nearest.begin(), nearest.end(), [&](const auto& x, const auto& y) {
            return std::abs(x.first.level.winRate - target) <
                   std::abs(y.first.level.winRate - target);
        });
        // The list is sorted, so cutting it drops the farthest. The shortlist must be at least 1,
        // or nothing would be left to choose from.
        if (nearest.size() > static_cast<size_t>(options.shortlist))
            nearest.resize(static_cast<size_t>(options.shortlist));
        // Half the tolerance is close enough to stop: for a target of 0.70 a rate of 0.66 ends the
        // search.
        if (std::abs(rate - target) <= DifficultyCurve::Tolerance / 2) break;
        // A rate above the target means the level is too easy, so hardness goes up. The steps
        // shrink from 0.3 to 0.21 and 0.147, down to a floor of 0.1 that keeps the search moving.
        hardness = std::clamp(hardness + (rate > target ? step : -step), 0.0, 1.0);
        step = std::max(0.1, step * 0.7);
    }
    if (nearest.empty()) {
        if (error) *error = "level " + std::to_string(index) + ": no winnable layout found";
        return false;
    }
    // The first measure of the nearest is biased towards the target (it was chosen for being
    // near); fresh games decide among the shortlist and give the level's figure.
    double bestDistance = 2;
    for (auto& [c, made] : nearest) {
        const double rate = MeasureWinRate(c.level.level, index, options.traits,
                                           options.confirmRuns, gamesSeed(made, 1));
        // The starting distance of 2 is more than two rates can differ by, so the first entry is
        // taken. On a tie the earlier one stays, which is the nearer by the first measure.
        if (std::abs(rate - target) < bestDistance) {
            bestDistance = std::abs(rate - target);
            c.level.winRate = rate;
            out = std::move(c.level);
        }
    }
    // Set last, because moving the chosen level into `out` replaces the whole struct.
    out.attempts = attempt;
    out.candidates = measured;
    return true;
}

bool GenerateSet(int first, int count, uint64_t seed, const std::string& dir, int threads,
                 const GeneratorOptions& options,
                 const std::function<void(const GeneratedLevel&)>& onLevel, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        if (error) *error = dir + ": cannot create the folder: " + ec.message();
        return false;
    }
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::string firstError;
    RunInParallel(count, threads, [&](int k) {
        // After a failure the remaining levels are skipped; those already under way run to their
        // end, and files saved before stay in the folder.
        if (failed) return;
        const int i = first + k;
        GeneratedLevel g;
        std::string why;
        bool ok =
            GenerateLevel(i, seed, options, g, &why) &&
            SaveLevelFile((std::filesystem::path(dir) / LevelFileName(i)).string(), g.level, &why);
        // Generating and saving happen outside the lock. It guards firstError and keeps onLevel
        // calls from overlapping, though they come in the order levels finish, not by index.
        std::lock_guard<std::mutex> guard(lock);
        if (!ok) {
            // exchange returns the old value, so only the first failure stores its message.
            if (!failed.exchange(true)) firstError = why;
            return;
        }
        if (onLevel) onLevel(g);
    });
    if (failed && error) *error = firstError;
    return !failed;
}

} // namespace tangle::levels
