// The rules model's tricky cases: what may move when, pipes refilling before movability is
// recomputed, ice thawing only while movable, one lock per key, partners following, and
// the exact win and fail conditions.
#include "levels/model/BoardModel.h"
#include "LevelBuilder.h"
#include "levels/generator/Generator.h"
#include "levels/model/Random.h"

#include <gtest/gtest.h>

namespace tangle::levels {
namespace {

using testing::Containers;
using testing::LevelBuilder;

// Looks the roll up by its cell as the board stands now. Call it again after a tap instead of
// keeping the result, since RollAt gives -1 once a cell is empty and a pipe can put a new roll in
// the same place.
const BoardModel::Roll& At(const BoardModel& m, int x, int y) {
    int i = m.RollAt({x, y});
    EXPECT_GE(i, 0) << "no roll at " << x << "," << y;
    return m.rolls()[i];
}

// The front row is the one with the highest y, here y = 1. Cell (1, 0) is left empty on purpose,
// next to the roll at (0, 0).
TEST(BoardModel, OnlyTheFrontRowMovesAtTheStartEvenBesideAnEmptyCell) {
    // Back row: a roll beside an empty cell; front row full.
    LevelData level =
        LevelBuilder(3, 2).Roll(0, 0, 8).Roll(0, 1, 8).Roll(1, 1, 8).Roll(2, 1, 16).Build();
    BoardModel m(level, Containers(7));
    EXPECT_FALSE(m.CanTap(m.RollAt({0, 0})));
    // The roll tapped below does not touch (0, 0), so the back roll can only be freed by
    // recomputing the whole board, not just the neighbours of the tapped cell.
    EXPECT_TRUE(m.CanTap(m.RollAt({2, 1})));
    // Any landing recomputes movability; the empty cell now frees the back roll.
    ASSERT_TRUE(m.TapCell({2, 1}));
    EXPECT_TRUE(m.CanTap(m.RollAt({0, 0})));
}

TEST(BoardModel, ACellOutsideTheGridNeverFreesARoll) {
    LevelData level =
        LevelBuilder(2, 2).Roll(0, 0, 8).Roll(1, 0, 8).Roll(0, 1, 16).Roll(1, 1, 16).Build();
    BoardModel m(level, Containers(7));
    // Empties the cell in front of (1, 0). The roll at (0, 0) still has rolls on both sides that
    // lie within the grid.
    ASSERT_TRUE(m.TapCell({1, 1}));
    EXPECT_FALSE(At(m, 0, 0).movable); // left edge and back wall do not count
    EXPECT_TRUE(At(m, 1, 0).movable);
}

// The order under test is refill first, recompute second. The other way round, (0, 1) would see
// (1, 1) empty for a moment and be marked movable although the pipe has closed that way out.
TEST(BoardModel, APipeRefillsItsCellBeforeMovabilityIsRecomputed) {
    // X at (0, 1) could only get out through (1, 1), which the pipe below refills.
    LevelData level = LevelBuilder(3, 3)
                          .Obstacle(0, 0)
                          .Pipe(1, 0, 0, 1, {32})
                          .Obstacle(2, 0)
                          .Roll(0, 1, 8)
                          .Roll(1, 1, 16)
                          .Roll(2, 1, 8)
                          .Roll(0, 2, 8)
                          .Roll(1, 2, 16)
                          .Roll(2, 2, 8)
                          .Build();
    BoardModel m(level, Containers(7));
    ASSERT_TRUE(m.TapCell({1, 2}));
    // rolls() keeps the rolls that have left the board: the level starts with six, so six after a
    // tap means that nothing was emitted, and seven means that one was.
    EXPECT_EQ(m.rolls().size(), 6u) << "the pipe's target was still taken";
    ASSERT_TRUE(m.TapCell({1, 1}));
    ASSERT_EQ(m.rolls().size(), 7u);
    const BoardModel::Roll& emitted = At(m, 1, 1);
    EXPECT_EQ(emitted.color, 32);
    // The new roll can move at once because (1, 2), in front of it, was emptied by the first tap.
    EXPECT_TRUE(emitted.movable);
    // Its neighbours are the obstacle at (0, 0), the roll at (0, 2) and the refilled cell (1, 1),
    // so it has no way out.
    EXPECT_FALSE(At(m, 0, 1).movable);
    EXPECT_FALSE(m.pipes()[0].Emits());
    // The empty pipe keeps blocking its own cell.
    EXPECT_TRUE(m.IsObstacleOrPipe({1, 0}));
}

// The pipe at (1, 0) points at (1, 1), which starts empty and stays so until a roll lands. Each
// landing then brings one roll while the pipe has any: 8, then 16, then nothing.
TEST(BoardModel, APipeWithAnEmptyTargetEmitsAtTheFirstLandingThenStops) {
    LevelData level = LevelBuilder(3, 2)
                          .Pipe(1, 0, 0, 1, {8, 16})
                          .Roll(0, 1, 4)
                          .Roll(2, 1, 4)
                          .Roll(0, 0, 4)
                          .Build();
    BoardModel m(level, Containers(7));
    EXPECT_EQ(m.RollAt({1, 1}), -1);
    ASSERT_TRUE(m.TapCell({0, 1}));
    EXPECT_EQ(At(m, 1, 1).color, 8);
    ASSERT_TRUE(m.TapCell({1, 1}));
    EXPECT_EQ(At(m, 1, 1).color, 16);
    ASSERT_TRUE(m.TapCell({1, 1}));
    EXPECT_EQ(m.RollAt({1, 1}), -1);
}

// Ice starts at 3 and loses one for each tapped roll, but only if the frozen roll was already
// movable before that tap. F1 is in the front row, so it counts from the start: taps on A, B and D
// take it 3, 2, 1, 0. F2 is shut in behind E and between H and the edge, so the same three taps
// leave it at 3.
TEST(BoardModel, FrozenRollsThawOnlyWhileMovable) {
    //  y=2: F1* A  B
    //  y=1: C   D  E
    //  y=0: G   H  F2*
    LevelData level = LevelBuilder(3, 3)
                          .Roll(0, 2, 8)
                          .Frozen()
                          .Roll(1, 2, 16)
                          .Roll(2, 2, 16)
                          .Roll(0, 1, 16)
                          .Roll(1, 1, 16)
                          .Roll(2, 1, 16)
                          .Roll(0, 0, 16)
                          .Roll(1, 0, 16)
                          .Roll(2, 0, 8)
                          .Frozen()
                          .Build();
    BoardModel m(level, Containers(7));
    EXPECT_FALSE(m.CanTap(m.RollAt({0, 2}))) << "a frozen front roll refuses taps";
    // The order of taps matters: A must go before D, and B before E, because each one opens the
    // way for the roll behind it.
    ASSERT_TRUE(m.TapCell({1, 2}));
    EXPECT_EQ(At(m, 0, 2).freeze, 2);
    ASSERT_TRUE(m.TapCell({2, 2}));
    ASSERT_TRUE(m.TapCell({1, 1}));
    EXPECT_EQ(At(m, 0, 2).freeze, 0);
    EXPECT_TRUE(m.CanTap(m.RollAt({0, 2})));
    EXPECT_EQ(At(m, 2, 0).freeze, 3) << "ice two rows back stays while it cannot move";
    // E's tap thaws nothing: F2 only becomes movable when E lands.
    ASSERT_TRUE(m.TapCell({2, 1}));
    EXPECT_TRUE(At(m, 2, 0).movable);
    EXPECT_EQ(At(m, 2, 0).freeze, 3);
    // H can be tapped because D has gone. This is the first tap made while F2 is movable, so its
    // ice drops from 3 to 2.
    ASSERT_TRUE(m.TapCell({1, 0}));
    EXPECT_EQ(At(m, 2, 0).freeze, 2);
}

// The cells of the two locked rolls, sorted by what should happen to them under `choice`.
struct KeyCase {
    KeyChoice choice;
    Position opened, stillShut;
};

class BoardModelKeys : public ::testing::TestWithParam<KeyCase> {};

// Two locks are shut when the single key is tapped, so the key has a real choice to make; that is
// the one key AmbiguousKeys() counts. Both values of `choice` run on the same level and must open
// opposite ends.
TEST_P(BoardModelKeys, AKeyOpensExactlyOneLock) {
    LevelData level = LevelBuilder(3, 2)
                          .Roll(0, 0, 8)
                          .Locked()
                          .Roll(1, 0, 8)
                          .Roll(2, 0, 8)
                          .Locked()
                          .Roll(0, 1, 16)
                          .Key()
                          .Roll(1, 1, 16)
                          .Roll(2, 1, 16)
                          .Build();
    ModelOptions o = Containers(7);
    // Has to be set before the model is built, since the options are handed to its constructor.
    o.keyChoice = GetParam().choice;
    BoardModel m(level, o);
    ASSERT_TRUE(m.TapCell({0, 1}));
    EXPECT_FALSE(At(m, GetParam().opened.x, GetParam().opened.y).locked);
    EXPECT_TRUE(At(m, GetParam().stillShut.x, GetParam().stillShut.y).locked);
    EXPECT_EQ(m.AmbiguousKeys(), 1);
    // A locked roll that is movable still refuses taps.
    ASSERT_TRUE(m.TapCell({2, 1}));
    EXPECT_TRUE(At(m, 2, 0).movable);
    // With (2, 0) movable, only the lock can refuse the tap. FirstBuilt leaves (2, 0) shut, so
    // CanTap must be false; LastBuilt opened it, so CanTap must be true.
    EXPECT_EQ(m.CanTap(m.RollAt({2, 0})), GetParam().stillShut.x != 2);
}

// "First" and "last" refer to the order of the Roll calls in the level above, where (0, 0) comes
// before (2, 0).
INSTANTIATE_TEST_SUITE_P(EitherChoice, BoardModelKeys,
                         ::testing::Values(KeyCase{KeyChoice::FirstBuilt, {0, 0}, {2, 0}},
                                           KeyCase{KeyChoice::LastBuilt, {2, 0}, {0, 0}}));

// The level's only roll carries both the key and a lock. If the lock counted, nothing could ever
// be tapped.
TEST(BoardModel, AKeyRollIgnoresItsOwnLockFlag) {
    LevelData level = LevelBuilder(1, 1).Roll(0, 0, 8).Key().Locked().Build();
    BoardModel m(level, Containers(4));
    EXPECT_TRUE(m.CanTap(0));
}

// A 2 by 2 board whose left column is a connected pair, one roll behind the other, with two plain
// rolls on the right. The offsets are relative to each roll, and both sides name the other. The
// front roll is built first, so it is rolls()[0] and its partner is rolls()[1].
LevelData Pair(bool partnerFrozen) {
    LevelBuilder b(2, 2);
    b.Roll(0, 1, 8).ConnectedTo(0, -1);
    b.Roll(0, 0, 16).ConnectedTo(0, 1);
    // Frozen() acts on the roll added last, so it has to come before the next Roll call.
    if (partnerFrozen) b.Frozen();
    b.Roll(1, 1, 4).Roll(1, 0, 4);
    return b.Build();
}

// The partner starts blocked in the back row, and tapping the front roll is what clears its way.
// containers() holds roll indexes, so the pair fills containers 0 and 1 in that order.
TEST(BoardModel, AConnectedPartnerFollowsIntoTheNextContainer) {
    BoardModel m(Pair(false), Containers(4));
    ASSERT_TRUE(m.TapCell({0, 1}));
    EXPECT_EQ(m.containers()[0], 0);
    EXPECT_EQ(m.containers()[1], 1) << "the partner behind became movable and followed";
    EXPECT_FALSE(m.rolls()[1].onBoard);
}

TEST(BoardModel, AConnectedRollNeedsTwoEmptyContainers) {
    BoardModel m(Pair(false), Containers(2));
    // Takes one of the two containers. The one left is too few for the pair but enough for the
    // plain roll at (1, 0), which this tap also freed.
    ASSERT_TRUE(m.TapCell({1, 1}));
    EXPECT_FALSE(m.CanTap(m.RollAt({0, 1})));
    EXPECT_TRUE(m.CanTap(m.RollAt({1, 0})));
}

// The frozen partner does not hold the tapped roll back. The link is dropped instead, and the
// partner stays on the board with its ice untouched.
TEST(BoardModel, AFrozenPartnerStaysBehindAsAnOrdinaryRoll) {
    BoardModel m(Pair(true), Containers(4));
    ASSERT_TRUE(m.TapCell({0, 1}));
    const BoardModel::Roll& partner = At(m, 0, 0);
    EXPECT_TRUE(partner.onBoard);
    EXPECT_FALSE(partner.connected);
    EXPECT_EQ(partner.freeze, 3) << "it was not movable yet when the roll started";
}

// Four front rolls of codes 8, 16, 32 and 64, tapped left to right.
LevelBuilder FourRolls() {
    // The builder is returned unbuilt so that each test can add its own columns before calling
    // Build().
    LevelBuilder b(4, 1);
    b.Roll(0, 0, 8).Roll(1, 0, 16).Roll(2, 0, 32).Roll(3, 0, 64);
    return b;
}

// `taps` counts cells from the left in the single front row, so 3 taps the rolls 8, 16 and 32 and
// leaves the 64 on the board.
struct FailCase {
    const char* name;
    LevelData level;
    int taps;
    Outcome outcome;
};

class BoardModelFailRule : public ::testing::TestWithParam<FailCase> {};

TEST_P(BoardModelFailRule, LostExactlyWhenFullIdleAndUnmatched) {
    BoardModel m(GetParam().level, Containers(4));
    for (int x = 0; x < GetParam().taps; ++x)
        ASSERT_TRUE(m.TapCell({x, 0})) << "tap " << x;
    EXPECT_EQ(m.outcome(), GetParam().outcome);
}

// Codes 2 and 4 match none of the four rolls, so four taps fill the four containers for good,
// while three taps leave one free. With the column {16, 16, 16} the 16 roll clears and gives its
// container back. With {2, 8} the 8 would match, but it waits behind a 2 that nothing can take, so
// the level is lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardModelFailRule,
    ::testing::Values(FailCase{"FullAndNoFrontMatches", FourRolls().Column({2}).Column({4}).Build(),
                               4, Outcome::Lost},
                      FailCase{"OneContainerEmpty", FourRolls().Column({2}).Column({4}).Build(), 3,
                               Outcome::Playing},
                      FailCase{"AnIdleFrontMatches",
                               FourRolls().Column({2}).Column({16, 16, 16}).Build(), 4,
                               Outcome::Playing},
                      FailCase{"HoldersBehindTheFrontDoNotCount",
                               FourRolls().Column({2, 8}).Build(), 4, Outcome::Lost}),
    [](const auto& info) { return std::string(info.param.name); });

// A roll is done after three holders. The 16 roll gets all three and leaves container 1 before the
// 32 lands there, so the four taps never fill all four containers.
TEST(BoardModel, AnIdleMatchingFrontStartsAndClearsTheRoll) {
    BoardModel m(FourRolls().Column({2}).Column({16, 16, 16}).Build(), Containers(4));
    for (int x = 0; x < 4; ++x)
        ASSERT_TRUE(m.TapCell({x, 0}));
    EXPECT_EQ(m.outcome(), Outcome::Playing);
    EXPECT_TRUE(m.rolls()[1].gone);
    EXPECT_EQ(m.rolls()[2].container, 1) << "the 32 roll took the container the 16 left";
}

TEST(BoardModel, ABusyFrontHolderHoldsOffTheLossUntilItEnds) {
    // Two containers: the 8 roll is being filled when the 16 roll takes the last container.
    // Only once that holder ends does the idle front (code 2) match nothing: lost.
    LevelData level = LevelBuilder(2, 1).Roll(0, 0, 8).Roll(1, 0, 16).Column({8, 2}).Build();
    BoardModel m(level, Containers(2));
    ASSERT_TRUE(m.TapCell({0, 0}));
    // The 8 roll gets one of the three holders it needs and so cannot leave. Both containers stay
    // taken once the 16 roll lands.
    EXPECT_EQ(m.rolls()[0].consumed, 1);
    ASSERT_TRUE(m.TapCell({1, 0}));
    EXPECT_EQ(m.outcome(), Outcome::Lost);
}

TEST(BoardModel, OneRollTakesHoldersFromUpToThreeColumnsAtOnce) {
    LevelData level =
        LevelBuilder(1, 1).Roll(0, 0, 8).Column({8}).Column({8}).Column({8}).Column({8}).Build();
    BoardModel m(level, Containers(4));
    ASSERT_TRUE(m.TapCell({0, 0}));
    // Winning depends on the rolls, not the columns: the only roll has its three holders, and the
    // fourth column is left untouched with its front still at 0.
    EXPECT_EQ(m.outcome(), Outcome::Won) << "won with a holder left in the fourth column";
    EXPECT_EQ(m.columns()[3].front, 0);
    EXPECT_EQ(m.columns()[0].front, 1);
}

// The 16 roll takes the whole column and leaves; the 8 roll stays in its container with nothing to
// match. Three containers are free, so it is no loss. Stuck() is what tells this state apart from
// a level that can go on, and a loop that watches only the outcome would not end here.
TEST(BoardModel, ARollWaitingWithEmptyColumnsIsNeitherWonNorLost) {
    LevelData level = LevelBuilder(2, 1).Roll(0, 0, 8).Roll(1, 0, 16).Column({16, 16, 16}).Build();
    BoardModel m(level, Containers(4));
    ASSERT_TRUE(m.TapCell({0, 0}));
    ASSERT_TRUE(m.TapCell({1, 0}));
    EXPECT_EQ(m.outcome(), Outcome::Playing);
    EXPECT_TRUE(m.Stuck());
    EXPECT_EQ(m.LiveRolls(), 1);
}

TEST(BoardModel, EarlierContainersGetTheFirstPickOfAFreedHolder) {
    // Rolls of 8 wait in containers 0 and 1 behind the 4 holders; once the 4 roll is done the
    // matching pass hands the 8 holders to container 0 first, three of them.
    LevelData level = LevelBuilder(3, 1)
                          .Roll(0, 0, 8)
                          .Roll(1, 0, 8)
                          .Roll(2, 0, 4)
                          .Column({4, 4, 4, 8, 8, 8})
                          .Build();
    BoardModel m(level, Containers(4));
    ASSERT_TRUE(m.TapCell({0, 0}));
    ASSERT_TRUE(m.TapCell({1, 0}));
    ASSERT_TRUE(m.TapCell({2, 0}));
    EXPECT_TRUE(m.rolls()[2].gone);
    EXPECT_TRUE(m.rolls()[0].gone);
    // The column is used up: three 4s went to roll 2 and three 8s to roll 0. Nothing was shared
    // out between the two waiting rolls, and none is left for this one.
    EXPECT_EQ(m.rolls()[1].consumed, 0);
    EXPECT_TRUE(m.Stuck());
}

// The indexes sit on both sides of each step, so that a limit moved by one shows up: the count
// rises at 4, 12 and 24.
TEST(BoardModel, ContainerCountFollowsTheLevelIndex) {
    const std::pair<int, int> cases[] = {{0, 4},  {3, 4},  {4, 5},  {11, 5},
                                         {12, 6}, {23, 6}, {24, 7}, {839, 7}};
    for (auto [index, count] : cases)
        EXPECT_EQ(ContainerCount(index), count) << "level index " << index;
}

// One tap is on a roll blocked by the one in front, the other on a cell outside the 1 by 2 grid.
// Both must return false and leave the hash of the state as it was.
TEST(BoardModel, ARefusedTapChangesNothing) {
    LevelData level = LevelBuilder(1, 2).Roll(0, 0, 8).Roll(0, 1, 8).Build();
    BoardModel m(level, Containers(4));
    uint64_t before = m.Hash();
    EXPECT_FALSE(m.TapCell({0, 0}));
    EXPECT_FALSE(m.TapCell({5, 5}));
    EXPECT_EQ(m.Hash(), before);
}

// Both rolls are built hidden, yet they differ from the start: the colour shows as soon as a roll
// is movable, so the back one is revealed by the tap in front of it.
TEST(BoardModel, HiddenRollsShowTheirColourOnceMovable) {
    LevelData level = LevelBuilder(1, 2).Roll(0, 0, 8).Hidden().Roll(0, 1, 16).Hidden().Build();
    BoardModel m(level, Containers(4));
    EXPECT_TRUE(At(m, 0, 1).Shown()) << "a hidden front roll is movable, so it shows";
    EXPECT_FALSE(At(m, 0, 0).Shown());
    ASSERT_TRUE(m.TapCell({0, 1}));
    EXPECT_TRUE(At(m, 0, 0).Shown());
}

TEST(BoardModel, AHiddenHolderShowsWhenTheHolderBeforeItFinishes) {
    LevelData level = LevelBuilder(1, 1).Roll(0, 0, 8).Column({8, 8, 8, 4}).Build();
    // The flag is set straight in the finished level data, and before the model is built from it.
    for (QueueItem& q : level.blindQueues[0].column)
        q.isHidden = true;
    BoardModel m(level, Containers(4));
    // `c` refers to the model's own column, so the checks after the tap read the new state through
    // it.
    const BoardModel::Column& c = m.columns()[0];
    EXPECT_FALSE(c.Visible(0));
    EXPECT_FALSE(c.Visible(1));
    ASSERT_TRUE(m.TapCell({0, 0}));
    // The first holder paid out under its panel; each later one lost its panel in turn.
    EXPECT_EQ(c.front, 3);
    EXPECT_FALSE(c.Visible(0));
    EXPECT_TRUE(c.Visible(1));
    EXPECT_TRUE(c.Visible(3));
}

// Runs the same taps on models that differ only in `transferMs` and compares them after each tap,
// so a difference is caught at the first tap that causes it.
TEST(BoardModel, OutcomesDoNotDependOnTheTransferLength) {
    // Only the order of events matters; any transfer over 0.6 s gives the same states.
    for (int index : {30, 75, 110, 300}) {
        GeneratedLevel g;
        ASSERT_TRUE(GenerateLevel(index, 3, GeneratorOptions{}, g, nullptr));
        Random rng(11, static_cast<uint64_t>(index));
        std::vector<BoardModel> models;
        for (int ms : {700, 1550, 4000}) {
            ModelOptions o = Containers(ContainerCount(index));
            o.transferMs = ms;
            models.emplace_back(g.level, o);
        }
        // Stuck() has to be checked as well, since a level can stop with the outcome still
        // Playing, and Pick needs at least one roll to choose from.
        while (models[0].outcome() == Outcome::Playing && !models[0].Stuck()) {
            // The roll is picked from the first model alone. Its index means the same roll in the
            // others because their states matched after the previous tap.
            int roll = rng.Pick(models[0].TappableRolls());
            for (BoardModel& m : models)
                ASSERT_TRUE(m.Tap(roll));
            for (BoardModel& m : models)
                ASSERT_EQ(m.Hash(), models[0].Hash()) << "level " << index;
        }
    }
}

} // namespace
} // namespace tangle::levels
