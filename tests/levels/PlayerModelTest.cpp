// The players that measure difficulty: the person model avoids a tap it can see losing, its
// mistakes make it play like the random player, games that cannot go on are reported, and the
// measured figures depend on the seed only, not on the thread count.
#include "levels/solver/PlayerModel.h"
#include "LevelBuilder.h"
#include "levels/solver/Difficulty.h"

#include <gtest/gtest.h>

namespace tangle::levels {
namespace {

using testing::Containers;
using testing::FirstRollMatters;
using testing::LevelBuilder;

// Two rolls and one container: tapping the 16 first loses at once.
LevelData OneContainerChoice() {
    return LevelBuilder(2, 1).Roll(0, 0, 16).Roll(1, 0, 8).Column({8, 8, 8, 16, 16, 16}).Build();
}

double WinShare(int runs, const std::function<PlayRun(Random&)>& play) {
    int wins = 0;
    for (int i = 0; i < runs; ++i) {
        Random rng(7, static_cast<uint64_t>(i));
        wins += play(rng).Won();
    }
    return static_cast<double>(wins) / runs;
}

TEST(PlayerModel, APersonWithoutMistakesNeverTakesALosingTap) {
    PlayerTraits careful;
    careful.mistakeRate = 0;
    for (int lookahead : {1, 2}) {
        careful.lookahead = lookahead;
        EXPECT_EQ(WinShare(200,
                           [&](Random& rng) {
                               return PlayAsPerson(OneContainerChoice(), Containers(1), careful,
                                                   rng);
                           }),
                  1.0)
            << "lookahead " << lookahead;
    }
}

TEST(PlayerModel, MistakesPlayLikeTheRandomPlayer) {
    PlayerTraits careless;
    careless.mistakeRate = 1;
    const double person = WinShare(400, [&](Random& rng) {
        return PlayAsPerson(OneContainerChoice(), Containers(1), careless, rng);
    });
    const double random = WinShare(
        400, [&](Random& rng) { return PlayAtRandom(OneContainerChoice(), Containers(1), rng); });
    EXPECT_NEAR(person, 0.5, 0.08);
    EXPECT_NEAR(random, 0.5, 0.08);
}

TEST(PlayerModel, MoreMistakesLoseMoreOften) {
    double last = 2;
    for (double rate : {0.0, 0.5, 1.0}) {
        PlayerTraits t;
        t.mistakeRate = rate;
        double share = WinShare(400, [&](Random& rng) {
            return PlayAsPerson(FirstRollMatters(), Containers(4), t, rng);
        });
        EXPECT_LT(share, last + 1e-9) << "mistake rate " << rate;
        last = share;
    }
    EXPECT_NEAR(last, 0.8, 0.06) << "all mistakes: lost only when the 8 comes last of five";
}

TEST(PlayerModel, AGameThatCannotGoOnIsOutOfMovesAndNotWon) {
    // A connected pair needs two free containers; there is one.
    LevelData pair = LevelBuilder(2, 1)
                         .Roll(0, 0, 8)
                         .ConnectedTo(1, 0)
                         .Roll(1, 0, 8)
                         .ConnectedTo(-1, 0)
                         .Column({8, 8, 8, 8, 8, 8})
                         .Build();
    Random rng(1);
    PlayRun run = PlayAsPerson(pair, Containers(1), PlayerTraits{}, rng);
    EXPECT_FALSE(run.Won());
    EXPECT_TRUE(run.outOfMoves);
    EXPECT_EQ(run.taps, 0);
    EXPECT_EQ(MoveBudget(pair), 2 * 2 + 10);
}

TEST(Difficulty, FiguresDependOnTheSeedAndNotOnTheThreads) {
    // Indexes 0-3 play with four containers.
    std::vector<LevelData> levels(4, FirstRollMatters());
    std::vector<int> indexes = {0, 1, 2, 3};
    DifficultyOptions options;
    options.runs = 200;
    options.seed = 11;
    int calls = 0;
    auto one =
        MeasureDifficulties(levels, indexes, options, 1, [&](const LevelDifficulty&) { ++calls; });
    auto three = MeasureDifficulties(levels, indexes, options, 3, nullptr);
    EXPECT_EQ(calls, 4);
    options.seed = 12;
    auto other = MeasureDifficulties(levels, indexes, options, 3, nullptr);
    bool anyDiffers = false;
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(one[i].index, indexes[i]);
        EXPECT_EQ(one[i].runs, 200);
        EXPECT_EQ(one[i].wins, three[i].wins);
        EXPECT_EQ(one[i].randomWins, three[i].randomWins);
        EXPECT_EQ(one[i].moves, three[i].moves);
        EXPECT_TRUE(one[i].greedyWins);
        EXPECT_GE(one[i].WinRate(), 0.97);
        EXPECT_NEAR(one[i].RandomWinRate(), 0.8, 0.1);
        anyDiffers |= one[i].randomWins != other[i].randomWins;
    }
    EXPECT_TRUE(anyDiffers) << "another seed plays other games";
}

TEST(Difficulty, TheContainersFollowTheLevelIndex) {
    DifficultyOptions options;
    options.runs = 100;
    // From index 4 on there are five containers: the five rolls always fit.
    LevelDifficulty roomy = MeasureDifficulty(FirstRollMatters(), 4, options);
    EXPECT_EQ(roomy.RandomWinRate(), 1.0);
    EXPECT_LT(MeasureDifficulty(FirstRollMatters(), 3, options).RandomWinRate(), 1.0);
}

} // namespace
} // namespace tangle::levels
