#include "levels/generator/Generator.h"

#include "levels/model/BoardModel.h"
#include "levels/model/Palette.h"
#include "levels/solver/GreedyPlayer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

namespace tangle::levels {
namespace {

enum class Kind { Roll, Obstacle, Empty, Pipe };

struct CellPlan {
    Kind kind = Kind::Roll;
    int color = 0;
    bool hidden = false, frozen = false, key = false, locked = false, connected = false;
    Position step;          // to the partner, or the pipe's facing
    std::vector<int> emits; // a pipe's colours
    bool pipeTarget = false;
    bool Special() const { return frozen || key || locked || connected || pipeTarget; }
};

class Layout {
  public:
    Layout(int w, int h) : w_(w), h_(h), cells_(static_cast<size_t>(w) * h) {}
    CellPlan& at(Position p) { return cells_[static_cast<size_t>(p.y) * w_ + p.x]; }
    bool Inside(Position p) const { return p.x >= 0 && p.y >= 0 && p.x < w_ && p.y < h_; }
    int w() const { return w_; }
    int h() const { return h_; }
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

void PlaceStatics(Layout& L, const LevelRecipe& r, Random& rng) {
    std::vector<Position> back = L.Cells(Kind::Roll, false);
    rng.Shuffle(back);
    size_t next = 0;
    for (int i = 0; i < r.obstacles && next < back.size(); ++i)
        L.at(back[next++]).kind = Kind::Obstacle;
    for (int i = 0; i < r.empties && next < back.size(); ++i)
        L.at(back[next++]).kind = Kind::Empty;
    for (int p = 0; p < r.pipes; ++p) {
        std::vector<std::pair<Position, Position>> options;
        for (Position c : L.Cells(Kind::Roll, false))
            for (Position s : Steps) {
                if (L.at(c).pipeTarget) continue;
                Position t = Add(c, s);
                if (!L.Inside(t) || L.at(t).pipeTarget) continue;
                if (L.at(t).kind != Kind::Roll && L.at(t).kind != Kind::Empty) continue;
                // Mostly facing the open front, where emitted rolls are easiest to reach.
                int weight = s.y == 1 ? 3 : s.y == 0 ? 1 : 0;
                for (int k = 0; k < weight; ++k)
                    options.push_back({c, s});
            }
        if (options.empty()) break;
        auto [cell, step] = rng.Pick(options);
        CellPlan& pipe = L.at(cell);
        pipe.kind = Kind::Pipe;
        pipe.step = step;
        pipe.emits.assign(static_cast<size_t>(rng.Int(std::min(2, r.pipeLength), r.pipeLength)), 0);
        L.at(Add(cell, step)).pipeTarget = true;
    }
}

void PaintColors(Layout& L, const LevelRecipe& r, Random& rng) {
    std::vector<Position> rolls = L.Cells(Kind::Roll, true);
    std::vector<Position> pipes = L.Cells(Kind::Pipe, true);
    size_t total = rolls.size();
    for (Position p : pipes)
        total += L.at(p).emits.size();
    std::vector<int> codes(ColorCodes.begin(), ColorCodes.end());
    rng.Shuffle(codes);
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

void PlaceMechanics(Layout& L, const LevelRecipe& r, Random& rng) {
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
        L.at(a).step = s;
        L.at(b).step = {-s.x, -s.y};
    }
    for (int i = 0; i < r.keys; ++i) {
        std::vector<Position> back = plainRolls(false);
        if (back.empty()) break;
        Position lock = rng.Pick(back);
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
    for (int attempt = 0; attempt < 8; ++attempt) {
        BoardModel m(level, o);
        while (m.outcome() == Outcome::Playing) {
            std::vector<int> taps = m.TappableRolls();
            if (taps.empty()) break;
            m.Tap(rng.Pick(taps));
        }
        if (m.outcome() != Outcome::Won) continue;
        std::vector<int> colors;
        for (int roll : m.arrivals())
            colors.push_back(m.rolls()[roll].color);
        return colors;
    }
    return {};
}

// Three holders per landing, in the planned order shuffled by up to `lag` rolls, each put
// at the back of one of the shorter columns, mostly a different column for each of a roll's
// three, so the columns do not read as copies of each other.
void DealHolders(LevelData& level, const std::vector<int>& plan, const LevelRecipe& r,
                 Random& rng) {
    std::vector<std::pair<double, int>> keyed;
    for (size_t i = 0; i < plan.size(); ++i)
        keyed.push_back({static_cast<double>(i) + rng.Unit() * (r.lag + 0.999), plan[i]});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    level.blindQueues.assign(static_cast<size_t>(r.columns), BlindQueueColumn{});
    auto length = [&](int c) { return level.blindQueues[c].column.size(); };
    for (const auto& [key, color] : keyed) {
        std::vector<int> used;
        for (int h = 0; h < 3; ++h) {
            size_t shortest = SIZE_MAX;
            for (int c = 0; c < r.columns; ++c)
                shortest = std::min(shortest, length(c));
            std::vector<int> options;
            for (int c = 0; c < r.columns; ++c) {
                bool fresh = std::find(used.begin(), used.end(), c) == used.end();
                if (length(c) <= shortest + 1 && (fresh || rng.Chance(0.25))) options.push_back(c);
            }
            if (options.empty())
                for (int c = 0; c < r.columns; ++c)
                    if (length(c) == shortest) options.push_back(c);
            int best = rng.Pick(options);
            used.push_back(best);
            QueueItem item;
            item.color = color;
            item.isHidden = rng.Chance(r.hiddenHolderShare);
            level.blindQueues[best].column.push_back(item);
        }
    }
}

struct Candidate {
    GeneratedLevel level;
    bool winnable = false;
};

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
    if (solved.verdict != Verdict::Winnable) return c;
    // Which lock a key opens is the game's choice: the solution must win either way.
    ModelOptions other = model;
    other.keyChoice = KeyChoice::LastBuilt;
    if (Replay(level, other, solved.taps) != Outcome::Won) return c;

    c.winnable = true;
    c.level.level = std::move(level);
    c.level.recipe = recipe;
    c.level.mechanics = MechanicsOf(c.level.level);
    c.level.greedyWins = PlayGreedy(c.level.level, model).Won();
    c.level.solverStates = solved.states;
    c.level.solution = std::move(solved.taps);
    return c;
}

} // namespace

bool GenerateLevel(int index, uint64_t seed, const GeneratorOptions& options, GeneratedLevel& out,
                   std::string* error) {
    Random recipeRng(seed, static_cast<uint64_t>(index) * 2 + 1);
    const LevelRecipe base = RecipeFor(index, recipeRng);
    Candidate fallback;
    for (int attempt = 0; attempt < options.maxAttempts; ++attempt) {
        Random rng(seed, (static_cast<uint64_t>(index) << 20) + 2 * attempt + 2);
        LevelRecipe recipe = base;
        // Harder asks for planning the longer the search goes on; boards that keep failing
        // get fewer special pieces.
        if (recipe.wantPlanning) recipe.lag += std::min(6, attempt / 2);
        if (attempt >= options.maxAttempts / 2) {
            recipe.lag = std::max(0, recipe.lag - 1);
            recipe.frozenRolls = std::min(recipe.frozenRolls, 1);
            recipe.pipes = std::min(recipe.pipes, 1);
            recipe.keys = std::min(recipe.keys, 1);
            recipe.pairs = std::min(recipe.pairs, 1);
        }
        Candidate c = TryOnce(recipe, rng, options);
        if (!c.winnable) continue;
        c.level.attempts = attempt + 1;
        bool fits = recipe.wantPlanning != c.level.greedyWins;
        if (fits) {
            out = std::move(c.level);
            return true;
        }
        if (!fallback.winnable) fallback = std::move(c);
    }
    if (fallback.winnable) {
        out = std::move(fallback.level);
        out.attempts = options.maxAttempts;
        return true;
    }
    if (error) *error = "level " + std::to_string(index) + ": no winnable layout found";
    return false;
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
    std::atomic<int> next{first};
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::string firstError;
    auto work = [&] {
        for (int i = next++; i < first + count && !failed; i = next++) {
            GeneratedLevel g;
            std::string why;
            bool ok = GenerateLevel(i, seed, options, g, &why) &&
                      SaveLevelFile((std::filesystem::path(dir) / LevelFileName(i)).string(),
                                    g.level, &why);
            std::lock_guard<std::mutex> guard(lock);
            if (!ok) {
                if (!failed.exchange(true)) firstError = why;
                continue;
            }
            if (onLevel) onLevel(g);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    if (failed && error) *error = firstError;
    return !failed;
}

} // namespace tangle::levels
