/*
 * Checks when a level is decided as lost or won, and when it must stay open. The tests fill
 * containers by tapping, run time past the landings and the delayed matching, fail and win checks,
 * and then read the game's flags, the log or the board's events. Since the checks run a fixed time
 * after their trigger, the spans are part of each test: too short a run would read the flags
 * before anything was decided.
 */
#include <gtest/gtest.h>

#include "BoardWorld.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rope/KnotsHolder.h"

namespace tangle::test {
namespace {

// No time is run between the taps, so the rolls take containers in the order of the list. A failed
// ASSERT_TRUE leaves only this helper; the calling test carries on.
void TapAll(BoardWorld& world, const std::vector<std::pair<int, int>>& cells) {
    for (auto [x, y] : cells)
        ASSERT_TRUE(world.Tap(x, y)) << x << "," << y;
}

bool Lost(const BoardWorld& world) {
    return world.game->isRetry;
}

const std::vector<std::pair<int, int>> FourRolls = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};

// Rolls 8, 16, 32 and 64 for the four containers, and a fifth (128) that finds none: as long
// as it stands the rope keeps its normal pace.
std::string FourRollsAndOneStanding(const std::vector<std::vector<int>>& columns) {
    return LevelText(5, 1, {{0, 0, 8}, {1, 0, 16}, {2, 0, 32}, {3, 0, 64}, {4, 0, 128}}, columns);
}

TEST(RollsManager, LossNeedsFullContainersAndNoFrontHolderThatMatches) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> columns;
        int taps; // rolls 8, 16, 32, 64 tapped in that order
        bool lost;
    };
    // The rolls are 8, 16, 32 and 64. A front holder of 16 suits the second roll and prevents the
    // loss, but in {2, 8, 16} the front is 2, and the matching holders behind it do not count.
    std::vector<Case> cases = {
        {"fronts match nothing", {{2}, {4}}, 4, true},
        {"one container empty", {{2}, {4}}, 3, false},
        {"a front holder of code 16", {{2}, {16}}, 4, false},
        {"no columns at all", {}, 4, true},
        {"only holders behind the front match", {{2, 8, 16}}, 4, true},
    };
    for (const Case& c : cases) {
        BoardWorld world({LevelFile::FromText(FourRollsAndOneStanding(c.columns))});
        world.Begin();
        // Takes the first c.taps cells: 3 taps place rolls 8, 16 and 32 and leave the fourth
        // container empty.
        TapAll(world, std::vector(FourRolls.begin(), FourRolls.begin() + c.taps));
        world.Run(Roll::JumpDuration + 0.3f);
        EXPECT_EQ(Lost(world), c.lost) << c.name;
        // Required in the cases without a loss too: it shows that the check ran and decided
        // against a loss, and was not merely still pending.
        EXPECT_TRUE(world.log.Contains("CheckRetry")) << c.name;
    }
}

TEST(RollsManager, FailCheckRunsTwoTenthsAfterTheLastArrival) {
    BoardWorld world("quick_loss");
    world.Begin();
    TapAll(world, FourRolls);
    // At 0.1 s after the landing the check is still pending; the next run brings it to 0.1 + 0.15
    // = 0.25 s, past the 0.2 s mark.
    world.Run(Roll::JumpDuration + 0.1f);
    EXPECT_FALSE(Lost(world));
    world.Run(0.15f);
    EXPECT_TRUE(Lost(world));
    EXPECT_TRUE(world.game->hasGameFailed);
}

TEST(RollsManager, EmptyContainerIsNamedAndStopsTheFailCheck) {
    BoardWorld world("quick_loss");
    world.Begin();
    TapAll(world, {{0, 0}});
    world.Run(1.f);
    EXPECT_TRUE(world.log.Contains("CheckRetry"));
    EXPECT_TRUE(world.log.Contains("CheckRetry RollContainer RollContainer(Clone)"));
    EXPECT_FALSE(Lost(world));
}

TEST(RollsManager, MatchingFrontHolderStartsAtTheNextPassInsteadOfALoss) {
    // Column 0 pays its code-8 holder into roll 8; behind it waits a code-16 holder.
    BoardWorld world({LevelFile::FromText(FourRollsAndOneStanding({{8, 16}}))});
    world.Begin();
    Roll* sixteen = world.RollAt(1, 0);
    TapAll(world, FourRolls);
    // Well past the 0.2 s at which the fail check would have ended the level, had no holder been
    // at work.
    world.Run(Roll::JumpDuration + 0.5f);
    EXPECT_FALSE(Lost(world)); // the front holder is paying out
    // Once the code 8 holder is used up, the code 16 holder reaches the front and the next
    // matching pass gives it to the second roll.
    ASSERT_TRUE(world.RunUntil([&] { return sixteen->consumedKnotHoldersCount == 1; }, 4));
    EXPECT_FALSE(Lost(world));
}

TEST(RollsManager, BusyFrontHolderPostponesTheLossUntilItEnds) {
    // The single holder pays 24 of the 72 steps a roll needs. When it is gone, roll 8 still
    // occupies its container and no column can feed anyone, so the loss is only put off.
    BoardWorld world({LevelFile::FromText(FourRollsAndOneStanding({{8}}))});
    world.Begin();
    TapAll(world, FourRolls);
    host::Ref<KnotsHolder> holder =
        LevelSpawner::FrontHolder(world.spawner->columnTransforms[0].get());
    world.Run(1.f);
    ASSERT_TRUE(holder && holder->isHolderBusy);
    EXPECT_FALSE(Lost(world));
    ASSERT_TRUE(world.RunUntil([&] { return !holder; }, 3));
    EXPECT_FALSE(Lost(world));
    // The two delays run one after the other, 0.1 s and then 0.2 s, and two frames allow for steps
    // that overshoot them.
    world.Run(0.1f + 0.2f + 2 * Frame); // matching pass, then the fail check
    EXPECT_TRUE(Lost(world));
}

TEST(RollsManager, FailCheckStandsDownDuringARevive) {
    BoardWorld world("quick_loss");
    world.Begin();
    world.board->model.HoldFailCheck(true); // as the level flow does during a revive
    TapAll(world, FourRolls);
    world.Run(1.f);
    EXPECT_FALSE(Lost(world));
    // While held, the check does not even reach its log line, which the tests above see whenever
    // it runs.
    EXPECT_FALSE(world.log.Contains("CheckRetry"));
}

// The board tells whoever listens; it never calls the level flow.
TEST(RollsManager, OutcomesGoOutThroughTheBoardsEvents) {
    struct Case {
        const char* fixture;
        std::vector<std::pair<int, int>> taps;
        BoardOutcome outcome;
    };
    for (const Case& c : {Case{"quick_loss", FourRolls, BoardOutcome::Lost},
                          Case{"quick_win", {{0, 1}, {1, 1}}, BoardOutcome::Won}}) {
        BoardWorld world(c.fixture);
        world.Begin();
        std::vector<BoardOutcome> heard;
        // Subscribed after Begin, so only what the taps set off is recorded.
        auto subscription =
            world.board->events.Subscribe([&](BoardOutcome o) { heard.push_back(o); });
        TapAll(world, c.taps);
        // Counted before any time runs, so the changes come from the taps alone: 4 for quick_loss
        // and 2 for quick_win.
        EXPECT_EQ(int(std::count(heard.begin(), heard.end(), BoardOutcome::Changed)),
                  int(c.taps.size()))
            << c.fixture << ": one change per tap";
        ASSERT_TRUE(world.RunUntil(
            [&] { return std::count(heard.begin(), heard.end(), c.outcome) > 0; }, 10))
            << c.fixture;
        // Both flags are compared in both cases, so a win that also set the loss flag would fail,
        // and the reverse.
        EXPECT_EQ(c.outcome == BoardOutcome::Won, world.game->isWin) << c.fixture;
        EXPECT_EQ(c.outcome == BoardOutcome::Lost, Lost(world)) << c.fixture;
        // The callback refers to heard, which is destroyed before world is. Unsubscribing first
        // keeps a late event from writing to a dead vector.
        world.board->events.Unsubscribe(subscription);
    }
}

TEST(RollsManager, LevelIsWonWhenNoRollIsLeft) {
    BoardWorld world("quick_win");
    world.Begin();
    TapAll(world, {{0, 1}, {1, 1}});
    ASSERT_TRUE(world.RunUntil([&] { return world.game->isWin; }, 10));
    EXPECT_TRUE(world.Rolls().empty());
    for (const auto& container : world.rollsManager->rollContainers)
        EXPECT_TRUE(container->IsEmpty());
    EXPECT_FALSE(Lost(world));
}

TEST(RollsManager, WinIgnoresHoldersStillWaitingInTheColumns) {
    // Three front holders of code 8 fill the only roll exactly, 3 x 24 = 72, and leave 16, 16 and
    // 32 waiting.
    std::string text = LevelText(1, 1, {{0, 0, 8}}, {{8, 16, 16}, {8}, {8, 32}});
    BoardWorld world({LevelFile::FromText(text)});
    world.Begin();
    TapAll(world, {{0, 0}});
    ASSERT_TRUE(world.RunUntil([&] { return world.Rolls().empty(); }, 5));
    // The last roll going does not win the level on the spot; the win waits for the delayed check.
    EXPECT_FALSE(world.game->isWin);
    world.Run(0.1f + 0.2f + 2 * Frame); // matching pass, then the win check
    EXPECT_TRUE(world.game->isWin);
    EXPECT_GT(world.spawner->GetQueueItemsSortedFrontToBack().size(), 0u);
}

TEST(RollsManager, RollWaitingWithEmptyColumnsNeitherWinsNorLoses) {
    // The only column is empty. Roll 8 waits in a container with nothing to feed it, three
    // containers stay free and roll 16 is still on the board, so neither outcome applies.
    std::string text = LevelText(2, 1, {{0, 0, 8}, {1, 0, 16}}, {{}});
    BoardWorld world({LevelFile::FromText(text)});
    world.Begin();
    TapAll(world, {{0, 0}});
    world.Run(3.f);
    EXPECT_FALSE(world.game->isWin);
    EXPECT_FALSE(Lost(world));
    EXPECT_TRUE(world.log.Contains("Column 1 has no items!"));
}

TEST(RollsManager, PlacedRollsAreListedLeftToRight) {
    BoardWorld world("quick_loss");
    world.Begin();
    auto& containers = world.rollsManager->rollContainers;
    Roll* a = world.RollAt(0, 0);
    Roll* b = world.RollAt(1, 0);
    // The rolls are put into the containers directly, bypassing the taps, which would fill them
    // from index 0 up.
    containers[3]->roll = a;
    containers[1]->roll = b;
    EXPECT_EQ(world.rollsManager->GetPlacedRollsSortedLeftToRight(), (std::vector<Roll*>{b, a}));
    // Reversing the layout reverses the order.
    for (auto& container : containers) {
        // Negating x mirrors the row while the indices stay put: containers 1 and 3 swap sides and
        // {b, a} becomes {a, b}. The order therefore comes from position, not from the index.
        host::Vec3 p = container->transform()->position();
        container->transform()->SetPosition({-p.x, p.y, p.z});
    }
    EXPECT_EQ(world.rollsManager->GetPlacedRollsSortedLeftToRight(), (std::vector<Roll*>{a, b}));
}

TEST(RollsManager, RemovingARollInNoContainerDoesNothing) {
    BoardWorld world("quick_loss");
    world.Begin();
    Roll* roll = world.RollAt(0, 0);
    world.rollsManager->RemoveRoll(roll);
    world.rollsManager->RemoveRoll(nullptr);
    EXPECT_TRUE(roll->IsAlive());
    // Clearing a filled roll from its container vibrates once, so a count of zero shows that no
    // removal took place.
    EXPECT_EQ(world.Vibrations(), 0);
}

} // namespace
} // namespace tangle::test

namespace tangle::test {
namespace {

TEST(RollsManager, ChecksPendingWhenTheLevelIsClearedDecideNothing) {
    BoardWorld world("quick_loss");
    world.Begin();
    for (int x = 0; x < 4; ++x)
        ASSERT_TRUE(world.Tap(x, 0));
    world.Run(Roll::JumpDuration + 0.1f); // landed; the fail check is pending
    world.rollsManager->CheckRolls();     // and a matching pass with its win check
    world.spawner->ClearSpawnedLevel();
    // Longer than the 0.1 s and 0.2 s delays together, so a check that survived the clearing would
    // have fired. It could easily decide wrongly, since a cleared board has no rolls left, just
    // like a won one.
    world.Run(1.f);
    EXPECT_FALSE(world.game->isRetry);
    EXPECT_FALSE(world.game->isWin);
}

} // namespace
} // namespace tangle::test
