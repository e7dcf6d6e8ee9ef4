// The level tools' model against the game: the solver's winning taps for a sample spread over
// the shipped set must win in the game (in tangle-sim, and in tangle-game shot where it is
// built), and random tap sequences on small levels must end the same way in both (outcome,
// taps refused, rolls left).
#include "GameReplay.h"
#include "LevelBuilder.h"
#include "levels/model/BoardModel.h"
#include "levels/model/LevelSet.h"
#include "levels/model/Random.h"
#include "levels/solver/Solver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace tangle::levels {
namespace {

using testing::GameRun;
using testing::RunGame;

const std::string Sim = TANGLE_SIM_BIN;

std::vector<std::string> Shipped() {
    std::string error;
    return ListLevelFiles(std::string(TANGLE_SOURCE_DIR) + "/assets/levels", &error);
}

// Runs job(i) for i in [0, n) on two threads (CI machines have two cores).
template <class Job> void ForEachInParallel(int n, Job job) {
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < n; i = next++)
            job(i);
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
}

struct SolvedLevel {
    int index = 0;
    std::string file;
    SolveResult solved;
};

// Every step-th shipped level and the last, each with the solver's answer as played at its
// index.
std::vector<SolvedLevel> SolvedSample(int step) {
    std::vector<std::string> files = Shipped();
    EXPECT_EQ(files.size(), 840u);
    std::vector<SolvedLevel> sample;
    for (int i = 0; i < int(files.size()); i += step)
        sample.push_back({i, files[size_t(i)], {}});
    if (!files.empty()) sample.push_back({int(files.size()) - 1, files.back(), {}});
    ForEachInParallel(static_cast<int>(sample.size()), [&](int k) {
        SolvedLevel& s = sample[size_t(k)];
        LevelData level;
        std::string error;
        ASSERT_TRUE(LoadLevelFile(s.file, level, &error)) << error;
        ModelOptions o;
        o.containers = ContainerCount(s.index);
        s.solved = Solve(level, o, {});
    });
    for (const SolvedLevel& s : sample)
        EXPECT_EQ(s.solved.verdict, Verdict::Winnable) << s.file;
    return sample;
}

TEST(TangleSim, SolverSequencesWinInTheGame) {
    const std::vector<SolvedLevel> sample = SolvedSample(8);
    ASSERT_GE(sample.size(), 100u);
    std::mutex lock;
    ForEachInParallel(static_cast<int>(sample.size()), [&](int k) {
        const SolvedLevel& s = sample[size_t(k)];
        GameRun game = RunGame(Sim, s.file, s.index, s.solved.taps);
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_TRUE(game.ok) << game.error;
        EXPECT_EQ(game.outcome, "won")
            << "level " << s.index << " taps " << FormatTaps(s.solved.taps)
            << ": the model wins, the game ends " << game.outcome << " with " << game.rollsLeft
            << " rolls left";
        EXPECT_EQ(game.tapsRefused, 0) << "level " << s.index;
    });
}

#ifdef TANGLE_GAME_BIN
// tangle-game shot plays a tap list as tangle-sim does (each tap once the board is quiet), so
// the solver's winning taps win in the picture as they win in the simulator.
TEST(TangleShot, SolverSequencesWinInShotAsInSim) {
    const std::vector<SolvedLevel> sample = SolvedSample(40);
    ASSERT_GE(sample.size(), 20u);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tangle-shot-replay-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::mutex lock;
    ForEachInParallel(static_cast<int>(sample.size()), [&](int k) {
        const SolvedLevel& s = sample[size_t(k)];
        const auto picture = dir / ("level_" + std::to_string(s.index) + ".png");
        // Long enough after the last tap for the last ropes to reach their holders.
        GameRun shot = RunGame(std::string(TANGLE_GAME_BIN) + " shot --seconds 30 --out '" +
                                   picture.string() + "'",
                               s.file, s.index, s.solved.taps);
        GameRun sim = RunGame(Sim, s.file, s.index, s.solved.taps);
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_TRUE(sim.ok) << sim.error;
        ASSERT_TRUE(shot.ok) << shot.error;
        EXPECT_EQ(sim.outcome, "won") << "level " << s.index;
        EXPECT_EQ(shot.outcome, "won")
            << "level " << s.index << " taps " << FormatTaps(s.solved.taps)
            << ": the simulator wins, shot ends " << shot.outcome << " with " << shot.rollsLeft
            << " rolls left";
        EXPECT_EQ(shot.tapsApplied, int(s.solved.taps.size())) << "level " << s.index;
        EXPECT_EQ(shot.tapsRefused, 0) << "level " << s.index;
        EXPECT_EQ(shot.rollsLeft, 0) << "level " << s.index;
        EXPECT_TRUE(std::filesystem::exists(picture)) << "level " << s.index;
    });
    std::filesystem::remove_all(dir);
}
#endif

struct Played {
    std::vector<Position> taps;
    Outcome outcome;
    int refused = 0;
    int rollsLeft = 0;
};

// A random patient player: mostly taps a roll that can move, sometimes any cell of the
// board; stops when the model says the level is over or nothing can be tapped.
Played PlayRandomly(const LevelData& level, const ModelOptions& o, Random& rng) {
    BoardModel m(level, o);
    Played p;
    for (int step = 0; step < 400 && m.outcome() == Outcome::Playing; ++step) {
        std::vector<int> taps = m.TappableRolls();
        Position cell;
        if (!taps.empty() && rng.Chance(0.85)) {
            cell = m.rolls()[rng.Pick(taps)].cell;
        } else {
            cell = {rng.Int(0, level.gridSize.x - 1), rng.Int(0, level.gridSize.y - 1)};
        }
        p.taps.push_back(cell);
        if (!m.TapCell(cell)) ++p.refused;
        if (taps.empty() && p.refused > 3) break;
    }
    p.outcome = m.outcome();
    p.rollsLeft = m.LiveRolls();
    return p;
}

// Small hand-made boards with the tricky rules next to each other.
std::vector<LevelData> TrickyBoards() {
    using testing::LevelBuilder;
    std::vector<LevelData> out;
    out.push_back(LevelBuilder(3, 3)
                      .Obstacle(0, 0)
                      .Pipe(1, 0, 0, 1, {32, 8})
                      .Roll(2, 0, 16)
                      .Frozen()
                      .Roll(0, 1, 8)
                      .Roll(1, 1, 16)
                      .Roll(2, 1, 8)
                      .Key()
                      .Roll(0, 2, 32)
                      .Locked()
                      .Roll(1, 2, 16)
                      .Roll(2, 2, 8)
                      .Column({16, 8, 32, 16, 8, 8, 32, 16})
                      .Column({8, 16, 8, 32, 16, 8, 16, 8, 32})
                      .Build());
    out.push_back(LevelBuilder(3, 3)
                      .Roll(0, 2, 8)
                      .ConnectedTo(0, -1)
                      .Roll(0, 1, 16)
                      .ConnectedTo(0, 1)
                      .Roll(1, 2, 16)
                      .ConnectedTo(1, 0)
                      .Roll(2, 2, 4)
                      .ConnectedTo(-1, 0)
                      .Roll(1, 1, 4)
                      .Frozen()
                      .Roll(2, 1, 8)
                      .Roll(0, 0, 4)
                      .Roll(1, 0, 16)
                      .ConnectedTo(1, 0)
                      .Roll(2, 0, 8)
                      .ConnectedTo(-1, 0)
                      .Column({8, 16, 4, 4, 16, 8, 8, 16, 4})
                      .Column({16, 8, 4, 16, 8, 4, 4, 8, 16})
                      .Column({4, 16, 8, 8, 4, 16})
                      .Build());
    return out;
}

TEST(TangleSim, RandomTapsEndTheSameWayInTheModelAndTheGame) {
    struct Case {
        std::string file;
        int index;
        LevelData level;
    };
    std::vector<Case> cases;
    std::vector<std::string> files = Shipped();
    ASSERT_EQ(files.size(), 840u);
    std::vector<int> indexes;
    for (int index = 0; index < 140; index += 2)
        indexes.push_back(index);
    for (int index : {200, 333, 500, 666, 839})
        indexes.push_back(index);
    for (int index : indexes) {
        Case c{files[index], index, {}};
        std::string error;
        ASSERT_TRUE(LoadLevelFile(c.file, c.level, &error)) << error;
        cases.push_back(std::move(c));
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tangle-sim-diff-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<LevelData> tricky = TrickyBoards();
    for (size_t i = 0; i < tricky.size(); ++i)
        for (int index : {0, 24}) {
            std::string file = (dir / ("tricky_" + std::to_string(i) + ".json")).string();
            ASSERT_TRUE(SaveLevelFile(file, tricky[i], nullptr));
            cases.push_back({file, index, tricky[i]});
        }

    const int runsPerCase = 4;
    std::mutex lock;
    int disagreements = 0;
    std::map<std::string, int> outcomes;
    ForEachInParallel(static_cast<int>(cases.size()) * runsPerCase, [&](int job) {
        const Case& c = cases[job / runsPerCase];
        Random rng(2024, static_cast<uint64_t>(job));
        ModelOptions o;
        o.containers = ContainerCount(c.index);
        Played model = PlayRandomly(c.level, o, rng);
        GameRun game = RunGame(Sim, c.file, c.index, model.taps);
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_TRUE(game.ok) << game.error;
        bool same = game.outcome == OutcomeName(model.outcome) &&
                    game.tapsRefused == model.refused && game.rollsLeft == model.rollsLeft;
        if (!same) ++disagreements;
        ++outcomes[game.outcome];
        EXPECT_TRUE(same) << c.file << " as level index " << c.index << ", taps \""
                          << FormatTaps(model.taps) << "\": model " << OutcomeName(model.outcome)
                          << " (refused " << model.refused << ", rolls left " << model.rollsLeft
                          << "), game " << game.outcome << " (refused " << game.tapsRefused
                          << ", rolls left " << game.rollsLeft << ")";
    });
    std::filesystem::remove_all(dir);
    EXPECT_EQ(disagreements, 0);
    // The sequences must reach both ends for the comparison to mean something.
    EXPECT_GT(outcomes["won"], 0);
    EXPECT_GT(outcomes["lost"], 0);
    for (const auto& [outcome, count] : outcomes)
        std::printf("%s: %d runs\n", outcome.c_str(), count);
}

} // namespace
} // namespace tangle::levels
