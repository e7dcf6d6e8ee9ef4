#include <gtest/gtest.h>

#include "BoardWorld.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rolls/Spool.h"
#include "game/board/rope/Column.h"
#include "game/board/rope/KnotsHolder.h"
#include "game/board/rope/Rope.h"
#include "host/engine/Engine.h"
#include "host/render/Render.h"
#include "host/tween/Tween.h"

namespace tangle::test {
namespace {

using host::Vec3;

// Gives whichever holder is in front at the time of the call. Tests that follow one particular
// holder keep a Ref to it, since a later call can return its successor.
KnotsHolder* FrontOf(BoardWorld& world, int column) {
    return LevelSpawner::FrontHolder(world.spawner->columnTransforms[size_t(column)].get());
}

// Counts the children of the column's transform. A holder that is paying out still counts until it
// is destroyed, so the number can rise by one for a while.
int HolderCount(BoardWorld& world, int column) {
    return world.spawner->columnTransforms[size_t(column)]->transform()->childCount();
}

// Taps a roll and runs until it has landed.
void TapAndLand(BoardWorld& world, int x, int y) {
    ASSERT_TRUE(world.Tap(x, y));
    // The two extra frames let the landing and the matching it triggers take place, so callers can
    // read the transfer state straight away.
    world.Run(Roll::JumpDuration + 2 * Frame);
}

// Plain rounding does not give this table: 3 of 72 is 4.2% yet shows 0%, while 4 of 72 is 5.6% and
// shows 6%. Counts above 72 stay at 100%.
TEST(Roll, FillLabelShowsTheRoundedShareOf72) {
    struct Case {
        int ropeCount;
        const char* label;
    };
    for (Case c : {Case{0, "0%"},
                   {1, "0%"},
                   {3, "0%"},
                   {4, "6%"},
                   {24, "33%"},
                   {36, "50%"},
                   {48, "67%"},
                   {71, "99%"},
                   {72, "100%"},
                   {80, "100%"}})
        EXPECT_EQ(Roll::FormatRopeCount(c.ropeCount), c.label) << c.ropeCount;
}

// The rope wound on the spool grows with every step paid in, from the bare core to the
// flanges' edge once the roll is full.
TEST(KnotsHolder, TheSpoolFillsStepByStepAsRopeIsPaidIn) {
    BoardWorld world("quick_win");
    world.Begin();
    host::Ref<Roll> roll = world.RollAt(0, 1);
    ASSERT_TRUE(roll && roll->rollModel);
    auto* spool = roll->rollModel->GetComponent<Spool>();
    ASSERT_NE(spool, nullptr);
    auto* coil = roll->rollModel->GetComponent<host::ModelRenderer>();
    EXPECT_FLOAT_EQ(coil->size.x, spool->emptyDiameter);
    TapAndLand(world, 0, 1);
    float last = coil->size.x;
    bool shrank = false;
    ASSERT_TRUE(world.RunUntil(
        [&] {
            shrank |= coil->size.x < last;
            last = coil->size.x;
            return roll->ropeCount >= 36;
        },
        5));
    EXPECT_FALSE(shrank);
    EXPECT_GT(coil->size.x, spool->emptyDiameter);
    EXPECT_LT(coil->size.x, spool->fullDiameter);
    ASSERT_TRUE(world.RunUntil([&] { return roll->ropeCount == 72; }, 5));
    EXPECT_FLOAT_EQ(coil->size.x, spool->fullDiameter);
    EXPECT_FLOAT_EQ(coil->size.z, spool->fullDiameter);
}

// Each holder carries 24 strands, so three of them make exactly the 72 that fill a roll.
TEST(KnotsHolder, ThreeMatchingFrontHoldersFillARollTogether) {
    BoardWorld world("quick_win");
    world.Begin();
    host::Ref<Roll> roll = world.RollAt(0, 1);
    TapAndLand(world, 0, 1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(FrontOf(world, c)->isHolderBusy) << c;
        EXPECT_EQ(FrontOf(world, c)->usingRoll.get(), roll.get());
    }
    // The consumed count is a running total of claimed holders, while the using count drops again
    // as holders finish.
    EXPECT_EQ(roll->consumedKnotHoldersCount, 3);
    EXPECT_EQ(roll->usingKnotHoldelsCount, 3);
    // One strand from each of the three holders, right at the start of their transfers.
    EXPECT_EQ(roll->ropeCount, 3);
    EXPECT_TRUE(host::Tween::IsTweening(roll->gameObject())); // spinning
    // The rope takes the roll's colour.
    auto* line = FrontOf(world, 0)->GetComponent<host::LineRenderer>();
    EXPECT_EQ(line->startColor, roll->ModelColor());
    EXPECT_EQ(line->emissionColor, roll->ModelColor());
    EXPECT_EQ(line->positionCount(), FrontOf(world, 0)->GetComponent<Rope>()->segmentCount);

    ASSERT_TRUE(world.RunUntil([&] { return roll->ropeCount == 72; }, 5));
    EXPECT_EQ(roll->RopeCountLabel(), "100%");
    int grown = 0;
    // Rings that have not been reached yet have zero scale, so a positive scale marks a grown one.
    for (const auto& ring : roll->ropeRings)
        if (ring->transform()->localScale().x > 0) {
            ++grown;
            EXPECT_EQ(ring->GetComponent<host::ModelRenderer>()->color, roll->ModelColor());
        }
    EXPECT_GT(grown, 0);
    // Read when the roll is full but not yet gone, so the one extra vibration below belongs to its
    // departure.
    int vibrations = world.Vibrations();
    ASSERT_TRUE(world.RunUntil([&] { return !roll; }, 2));
    EXPECT_TRUE(world.log.Contains("rollContainer RollContainer(Clone)"));
    EXPECT_TRUE(world.rollsManager->rollContainers[0]->IsEmpty());
    EXPECT_EQ(world.Vibrations(), vibrations + 1);
    // The label is an object of its own and has to disappear together with the roll.
    EXPECT_FALSE(world.Find("RollLabel(Clone)"));
    EXPECT_TRUE(world.log.Contains("Rope Start Moved KnotsHolder(Clone)"));
}

TEST(KnotsHolder, PaysOutInAboutOneAndAHalfSeconds) {
    BoardWorld world("quick_win");
    world.Begin();
    host::Ref<KnotsHolder> holder = FrontOf(world, 0);
    ASSERT_TRUE(world.Tap(0, 1));
    ASSERT_TRUE(world.RunUntil([&] { return holder->isHolderBusy; }, 1));
    // Two legs between holder and roll plus 23 steps along the knots, 25 moves in all.
    float nominal = holder->ropeToRollDur * 2 + 23 * holder->ropeMovingDur;
    // The clock starts on the frame where the holder is first seen busy, not at the tap, so the
    // jump is left out.
    double started = world.engine.Time().time;
    ASSERT_TRUE(world.RunUntil([&] { return !holder; }, 5));
    double took = world.engine.Time().time - started;
    // Each of the 25 moves may start up to a frame after the one before it ends.
    EXPECT_GE(took, nominal - Frame);
    // One frame of slack for each of the 25 moves and one more for noticing the end.
    EXPECT_LE(took, nominal + 26 * Frame);
    // The nominal time follows the holder's own durations, so this line also fixes the absolute
    // length and catches a change to those fields.
    EXPECT_NEAR(took, 1.5, 0.25);
}

// While a roll still stands the rope keeps its pace; the tap that leaves the board empty
// hands the rest of the payout (the first roll's rope still running, then the second roll's
// three holders) a faster pace, so the level is won soon after that tap.
TEST(KnotsHolder, OnceNoTapIsLeftTheRestOfTheRopePaysOutFast) {
    BoardWorld world("quick_win");
    world.Begin();
    host::Ref<KnotsHolder> first = FrontOf(world, 0);
    TapAndLand(world, 0, 1);
    ASSERT_TRUE(first->isHolderBusy);
    EXPECT_FLOAT_EQ(first->Pace(), 1.f) << "the roll at 1,1 can still be tapped";
    world.Run(0.3f);
    ASSERT_TRUE(first) << "a holder takes about 1.5 s at its normal pace";
    ASSERT_TRUE(world.Tap(1, 1));
    EXPECT_GT(first->Pace(), 1.f);
    const double lastTap = world.engine.Time().time;
    ASSERT_TRUE(world.RunUntil([&] { return !world.board->model.AnyRollLeft(); }, 10));
    // The second roll's jump (0.4 s) and a few frames per holder, instead of about 2.5 s.
    EXPECT_LT(world.engine.Time().time - lastTap, 0.8);
    EXPECT_TRUE(world.Rolls().empty());
}

TEST(KnotsHolder, NormalTransferAdvancesTheColumnAndRevealsTheNextHolder) {
    BoardWorld world("hidden");
    world.Begin();
    host::GameObject* column = world.spawner->columnTransforms[0].get();
    float baseZ = column->transform()->position().z;
    host::Ref<KnotsHolder> front = FrontOf(world, 0);
    // Child 0 is the front holder, so child 1 is the one that has to be revealed next.
    host::Ref<KnotsHolder> second =
        column->transform()->GetChild(1)->gameObject()->GetComponent<KnotsHolder>();
    ASSERT_TRUE(second->hidePanel);
    ASSERT_EQ(HolderCount(world, 0), 3);
    TapAndLand(world, 0, 1);
    ASSERT_TRUE(front->isHolderBusy);
    // The next holder is spawned as the rope start leaves the last knot.
    ASSERT_TRUE(world.RunUntil(
        [&] { return world.log.Contains("Reached end of knots list KnotsHolder(Clone)"); }, 5));
    EXPECT_TRUE(front);
    // The paying front, the two holders behind it and the newly spawned one.
    EXPECT_EQ(HolderCount(world, 0), 4);
    // Reaching the last knot spawns a holder but reveals nothing; the panel goes only once the
    // front holder has been destroyed.
    EXPECT_TRUE(second->hidePanel);
    ASSERT_TRUE(world.RunUntil([&] { return !front; }, 2));
    EXPECT_FALSE(second->hidePanel);
    EXPECT_EQ(HolderCount(world, 0), 3);
    // Gives the column time to finish moving before its position is read.
    world.Run(0.5f);
    EXPECT_NEAR(column->transform()->position().z, baseZ - 1.8f, 1e-4);
    EXPECT_EQ(column->GetComponent<Column>()->steps, 5);
    // Every knot was used up; the new front is the revealed holder.
    EXPECT_EQ(FrontOf(world, 0), second.get());
}

TEST(KnotsHolder, HiddenFrontHolderPaysOutUnderItsPanel) {
    // The roll left standing keeps the payout at its normal pace.
    BoardWorld world({LevelFile::FromText(R"({"gridSize": {"x": 2, "y": 1},
        "blocks": [{"position": {"x": 0, "y": 0}, "state": {"color": 8}},
                   {"position": {"x": 1, "y": 0}, "state": {"color": 16}}],
        "blindQueues": [{"column": [{"color": 8, "isHidden": true}]}]})")});
    world.Begin();
    host::Ref<KnotsHolder> front = FrontOf(world, 0);
    host::Ref<host::GameObject> panel = front->hidePanel;
    ASSERT_TRUE(panel);
    TapAndLand(world, 0, 0);
    world.Run(1.f);
    EXPECT_TRUE(front->isHolderBusy);
    EXPECT_TRUE(panel);
    ASSERT_TRUE(world.RunUntil([&] { return !front; }, 3));
    EXPECT_FALSE(panel);
}

TEST(KnotsHolder, BusyFrontHolderMakesOtherRollsWait) {
    // The roll at 2,0 stays on the board, so the rope keeps its normal pace.
    std::string text = LevelText(3, 1, {{0, 0, 8}, {1, 0, 8}, {2, 0, 16}}, {{8, 8, 8, 8, 8, 8}});
    BoardWorld world({LevelFile::FromText(text)});
    world.Begin();
    host::Ref<Roll> first = world.RollAt(0, 0);
    host::Ref<Roll> second = world.RollAt(1, 0);
    TapAndLand(world, 0, 0);
    TapAndLand(world, 1, 0);
    EXPECT_EQ(first->consumedKnotHoldersCount, 1);
    EXPECT_EQ(second->consumedKnotHoldersCount, 0);
    // After each finished holder the matching pass runs and the earlier container picks first.
    host::Ref<KnotsHolder> holder = FrontOf(world, 0);
    ASSERT_TRUE(world.RunUntil([&] { return !holder; }, 3));
    world.Run(0.15f);
    EXPECT_EQ(first->consumedKnotHoldersCount, 2);
    EXPECT_EQ(second->consumedKnotHoldersCount, 0);
    ASSERT_TRUE(world.RunUntil([&] { return second->consumedKnotHoldersCount == 1; }, 6));
    EXPECT_FALSE(first);
}

TEST(KnotsHolder, RollWithTwoHoldersWaitsIdle) {
    std::string text = LevelText(1, 1, {{0, 0, 8}}, {{8}, {8}, {16}});
    BoardWorld world({LevelFile::FromText(text)});
    world.Begin();
    host::Ref<Roll> roll = world.RollAt(0, 0);
    TapAndLand(world, 0, 0);
    EXPECT_EQ(roll->usingKnotHoldelsCount, 2);
    EXPECT_TRUE(roll->IsInvoking("EnableRingsInvoke"));
    // Outlasts the roughly 1.5 s that a holder takes to pay out.
    world.Run(3.f);
    ASSERT_TRUE(roll);
    EXPECT_EQ(roll->consumedKnotHoldersCount, 2);
    EXPECT_EQ(roll->usingKnotHoldelsCount, 0);
    // 2 x 24 = 48, and 48 of 72 is 66.7%, shown as 67%. The code-16 holder does not match, so the
    // roll keeps its container.
    EXPECT_EQ(roll->ropeCount, 48);
    EXPECT_EQ(roll->RopeCountLabel(), "67%");
    EXPECT_FALSE(host::Tween::IsTweening(roll->gameObject()));
    EXPECT_FALSE(roll->IsInvoking("EnableRingsInvoke"));
    EXPECT_FALSE(roll->rollContainer->IsEmpty());
}

TEST(KnotsHolder, ToolTransferLeavesTheColumnToItsCompletion) {
    // The front holder has code 2, so the landed roll of code 8 finds no match and stays idle
    // until the tool call.
    std::string text = LevelText(1, 1, {{0, 0, 8}}, {{2, 4, 8, 16, 32}});
    BoardWorld world({LevelFile::FromText(text)});
    world.Begin();
    host::Ref<Roll> roll = world.RollAt(0, 0);
    TapAndLand(world, 0, 0);
    host::GameObject* column = world.spawner->columnTransforms[0].get();
    float z = column->transform()->position().z;
    QueueItems queue = world.spawner->GetQueueItemsSortedFrontToBack();
    // Only three of the column's five holders are spawned at a time; codes 16 and 32 are still
    // waiting.
    ASSERT_EQ(queue.size(), 3u);
    QueueRuntimeItem* deep = queue[2]; // slot 2, colour 8
    ASSERT_EQ(deep->colorId, 8);
    host::Ref<KnotsHolder> holder = deep->holder;
    // The result is false even though the transfer starts, as the busy holder on the next line
    // shows, so false must not be read as "nothing happened".
    EXPECT_FALSE(world.spawner->ConsumeQueueItemByTool(deep, roll.get()));
    EXPECT_TRUE(holder->isHolderBusy);
    // With both flags off the holder neither moves the column nor does the usual queue completion,
    // which leaves that work to the tool's own completion.
    EXPECT_FALSE(holder->useDefaultQueueCompletion || holder->moveColumnDuringAnimation);
    ASSERT_TRUE(world.RunUntil(
        [&] { return world.log.Contains("Reached end of knots list KnotsHolder(Clone)"); }, 5));
    // A normal transfer would have one holder more at this point.
    EXPECT_EQ(HolderCount(world, 0), 3); // nothing spawned at the last knot
    ASSERT_TRUE(world.RunUntil([&] { return !holder; }, 2));
    EXPECT_FLOAT_EQ(column->transform()->position().z, z); // the column never moved
    // The completion closed the column up and spawned its next holder into slot 2.
    EXPECT_EQ(HolderCount(world, 0), 3);
    queue = world.spawner->GetQueueItemsSortedFrontToBack();
    ASSERT_EQ(queue.size(), 3u);
    // Codes 2 and 4 keep slots 0 and 1, so code 16, fourth in the level data, takes the freed slot
    // 2.
    EXPECT_EQ(queue[2]->colorId, 16);
    EXPECT_EQ(queue[2]->indexInColumn, 2);
    EXPECT_EQ(roll->ropeCount, 24);
}

TEST(Rope, LineSagsBelowTheStraightLineAndMeetsBothEnds) {
    host::Engine engine;
    host::GameObject* holder = engine.CreateObject("Holder");
    auto* line = holder->AddComponent<host::LineRenderer>();
    auto* rope = holder->AddComponent<Rope>();
    rope->startPoint = engine.CreateObject("Start");
    rope->endPoint = engine.CreateObject("End");
    rope->startPoint->transform()->SetPosition({0, 2, 0});
    rope->endPoint->transform()->SetPosition({4, 2, 0});
    EXPECT_FALSE(rope->enabled()); // idle ropes cost no frame time

    // With two points the line consists of its ends alone, so neither sag nor wave may show.
    rope->segmentCount = 2;
    rope->StartDrawing();
    engine.RunFor(0.3f);
    ASSERT_EQ(line->positionCount(), 2);
    for (auto [index, expected] : {std::pair{0, Vec3(0, 2, 0)}, {1, Vec3(4, 2, 0)}}) {
        Vec3 p = line->GetPosition(index);
        EXPECT_NEAR((p - expected).Length(), 0, 1e-5) << index;
    }

    rope->segmentCount = 3;
    engine.RunFor(0.3f);
    ASSERT_EQ(line->positionCount(), 3);
    // The middle of three points lies halfway along: x is 2, and y is the ends' height of 2 plus
    // half of yOffset.
    Vec3 middle = line->GetPosition(1);
    EXPECT_NEAR(middle.y, 2 + 0.5f * rope->yOffset, 1e-5); // the wave only moves sideways
    EXPECT_NEAR(middle.x, 2, 1e-5);
    // The wave's phase at this moment is not fixed, so only its bound is checked.
    EXPECT_LE(std::fabs(middle.z), rope->waveAmplitude + 1e-5);
    float z1 = middle.z;
    engine.RunFor(0.2f);
    EXPECT_NE(line->GetPosition(1).z, z1); // the wave travels
}

} // namespace
} // namespace tangle::test
