/*
 * Drives a whole board through taps and simulated time and checks how single rolls react: jumping
 * into containers, refusing taps, thawing, opening locks, leaving pipes and pulling a linked
 * partner. Each test builds a BoardWorld from a fixture or level text, starts it, taps cells, runs
 * the engine for a set span and then reads the rolls, containers and keys. The order matters,
 * because a tap before the level has started is refused. The spans matter too: some effects show
 * at the tap itself, others only after a landing or a key's flight.
 */
#include <gtest/gtest.h>

#include "BoardWorld.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/BoardTemplates.h"
#include "game/board/rolls/Key.h"
#include "game/board/rolls/Pipe.h"
#include "game/board/rolls/RollContainer.h"
#include "host/device/Screen.h"
#include "host/input/Input.h"
#include "host/input/TapTarget.h"
#include "host/render/Camera.h"
#include "host/render/Render.h"

namespace tangle::test {
namespace {

// Obstacles everywhere except the listed cells, so tests control every free neighbour.
std::vector<BlockSpec> Walled(int gridX, int gridY, std::vector<BlockSpec> rolls) {
    // The listed rolls come first and keep their order; each cell none of them claims then gets a
    // colour 0 block. Walled(3, 3, ...) with three rolls gives 3 + 6 = 9 specs, so no cell is left
    // empty by accident.
    std::vector<BlockSpec> blocks = rolls;
    for (int x = 0; x < gridX; ++x)
        for (int y = 0; y < gridY; ++y) {
            bool taken = false;
            for (const auto& r : rolls)
                taken |= r.x == x && r.y == y;
            if (!taken) blocks.push_back({.x = x, .y = y, .color = 0});
        }
    return blocks;
}

TEST(Roll, TapSendsTheRollIntoTheFirstEmptyContainer) {
    BoardWorld world("quick_loss");
    world.Begin();
    // The pointer is taken before the tap, because afterwards the cell no longer yields the roll.
    Roll* roll = world.RollAt(2, 0);
    // A true result does not prove that the roll moved: refused taps return true as well. The
    // state checks below carry the test.
    ASSERT_TRUE(world.Tap(2, 0));
    // At the tap: container taken, cell freed, tap target gone.
    RollContainer* first = world.rollsManager->rollContainers[0].get();
    EXPECT_EQ(first->roll.get(), roll);
    EXPECT_EQ(roll->rollContainer.get(), first);
    EXPECT_EQ(roll->gameObject()->name(), "MovedRoll");
    EXPECT_EQ(roll->originalName, "Roll_2_0");
    EXPECT_FALSE(world.Find("Roll_2_0"));
    EXPECT_TRUE(roll->isMoved);
    EXPECT_FALSE(roll->gameObject()->GetComponent<host::TapTarget>());
    EXPECT_EQ(world.Vibrations(), 1);
    // A second tap during the jump goes to the next container.
    Roll* second = world.RollAt(0, 0);
    ASSERT_TRUE(world.Tap(0, 0));
    EXPECT_EQ(world.rollsManager->rollContainers[1]->roll.get(), second);

    // The extra 0.05 s puts the checks after the landing; position and label are not settled while
    // the roll is in the air.
    world.Run(Roll::JumpDuration + 0.05f);
    host::Vec3 p = roll->transform()->position();
    host::Vec3 c = first->transform()->position();
    EXPECT_NEAR(p.x, c.x, 1e-4);
    EXPECT_NEAR(p.z, c.z, 1e-4);
    EXPECT_TRUE(roll->ropeCountUiPanel->activeSelf());
    EXPECT_EQ(roll->ropeCountUiPanel->transform()->parent(), nullptr);
    EXPECT_EQ(roll->RopeCountLabel(), "0%");
    EXPECT_TRUE(world.log.Contains("FindKnotsHolder MovedRoll"));
    EXPECT_TRUE(world.log.Contains("knotsHolder Column 0"));
}

TEST(Roll, RefusedTapsDoNothingAtAll) {
    BoardWorld world("quick_loss");
    // Stepping by hand instead of calling Begin leaves the level built but not started, so the
    // roll is there to be hit.
    world.engine.Step(1.f / 60);
    world.engine.Step(1.f / 60);
    EXPECT_TRUE(world.Tap(0, 0)); // the level has not started
    EXPECT_TRUE(world.RollAt(0, 0));
    EXPECT_EQ(world.Vibrations(), 0);

    world.game->StartGame();
    // Take every container but one with the other rolls, then fill it.
    for (int x = 0; x < 4; ++x)
        ASSERT_TRUE(world.Tap(x, 0));
    EXPECT_EQ(world.rollsManager->EmptyContainerCount(), 0);
    // Four accepted taps give four vibrations, so the refused tap before the start added none.
    EXPECT_EQ(world.Vibrations(), 4);

    // Five rolls compete for four containers. The only holder has colour 2 and every roll has
    // colour 8, so no roll can be filled and free its container.
    std::string text =
        LevelText(5, 1, {{0, 0, 8}, {1, 0, 8}, {2, 0, 8}, {3, 0, 8}, {4, 0, 8}}, {{2}});
    BoardWorld full({LevelFile::FromText(text)});
    full.Begin();
    for (int x = 0; x < 4; ++x)
        full.Tap(x, 0);
    // Comparing with the count just before the refused tap isolates that one tap from the feedback
    // of the first four.
    int vibrations = full.Vibrations();
    EXPECT_TRUE(full.Tap(4, 0)); // all containers taken: nothing happens
    EXPECT_TRUE(full.RollAt(4, 0));
    EXPECT_EQ(full.Vibrations(), vibrations);
}

TEST(Roll, RollsBehindMoveOnlyOnceAFreeNeighbourAppearsAfterALanding) {
    // Column 0: a front roll with a roll behind it. Column 2: a roll behind an empty front
    // cell, still waiting until the first landing.
    std::vector<BlockSpec> blocks = {{0, 1, 8}, {0, 0, 16}, {2, 0, 32}, {1, 0, 0}, {1, 1, 0}};
    // Row y = 1 is the front. The colour 0 blocks wall off column 1, while (2, 1) is not listed
    // and is therefore an empty cell.
    BoardWorld world({LevelFile::FromText(LevelText(3, 2, blocks, {{2}}))});
    world.Begin();
    EXPECT_TRUE(world.RollAt(0, 1)->isMovable);
    EXPECT_FALSE(world.RollAt(0, 0)->isMovable);
    EXPECT_FALSE(world.RollAt(2, 0)->isMovable);
    world.Tap(0, 0);
    world.Tap(2, 0);
    EXPECT_TRUE(world.RollAt(0, 0) && world.RollAt(2, 0)); // refused

    world.Tap(0, 1);
    // The landing falls between the two checks: at 0.2 s the roll is still in the air, at 0.2 +
    // 0.3 = 0.5 s it is down and the board has been checked again.
    world.Run(0.2f);
    EXPECT_FALSE(world.RollAt(0, 0)->isMovable); // freed at the tap, but checked at landing
    world.Run(0.3f);
    EXPECT_TRUE(world.RollAt(0, 0)->isMovable);
    // This roll is nowhere near the cell that was vacated, so one landing rechecks the board and
    // not just the neighbours of the roll that left.
    EXPECT_TRUE(world.RollAt(2, 0)->isMovable); // empty cells count as free
    EXPECT_TRUE(world.Tap(0, 0));
    EXPECT_FALSE(world.RollAt(0, 0));
}

TEST(Roll, CellsOutsideTheGridNeverCountAsFree) {
    std::vector<BlockSpec> blocks = Walled(3, 3, {{0, 2, 8}, {0, 1, 16}, {1, 1, 32}});
    BoardWorld world({LevelFile::FromText(LevelText(3, 3, blocks, {{2}}))});
    world.Begin();
    // (0, 1) has the grid edge on its left; its only other neighbours are taken.
    EXPECT_TRUE(world.movable->IsRollPathBlocked(0, 1));
    // (0, 0) is an obstacle in the corner: two of its sides lie outside the grid, and (1, 0) and
    // (0, 1) are taken. If outside cells counted as empty, both calls would return false.
    EXPECT_TRUE(world.movable->IsRollPathBlocked(0, 0));
    world.Tap(0, 2);
    world.Run(0.5f);
    EXPECT_TRUE(world.RollAt(0, 1)->isMovable); // its front neighbour left
    // Its neighbours are still the roll at (0, 1) and the obstacles at (2, 1), (1, 0) and (1, 2).
    // A neighbour that has become movable does not count as free until it leaves.
    EXPECT_FALSE(world.RollAt(1, 1)->isMovable);
}

TEST(Roll, HiddenRollShowsItsColourOnceItCanMove) {
    BoardWorld world("hidden");
    world.Begin();
    Roll* hidden = world.RollAt(0, 0);
    EXPECT_TRUE(hidden->hideModelObj->activeSelf());
    EXPECT_FALSE(hidden->rollModel->activeSelf());
    world.Tap(0, 1);
    // The cover comes off with the movability check at the landing, so the run has to outlast the
    // front roll's jump.
    world.Run(0.5f);
    EXPECT_TRUE(hidden->isMovable);
    EXPECT_FALSE(hidden->hideModelObj->activeSelf());
    EXPECT_TRUE(hidden->rollModel->activeSelf());
    EXPECT_EQ(hidden->ModelColor(), world.spawner->GetColor(16));
}

TEST(Roll, FrozenRollThawsOneLayerPerMoveOnceMovable) {
    BoardWorld world("frozen");
    world.Begin();
    Roll* front = world.RollAt(0, 2);
    Roll* back = world.RollAt(0, 0);
    ASSERT_TRUE(front->isFrozen && back->isFrozen);
    ASSERT_EQ(front->frozenObjects.size(), 3u);
    // A copy of the handles, so the checks below can index them whatever the roll does with its
    // own list.
    auto layers = front->frozenObjects;
    world.Tap(0, 2);
    EXPECT_TRUE(world.RollAt(0, 2)); // frozen: refused
    for (int x = 1; x <= 3; ++x) {
        ASSERT_TRUE(world.Tap(x, 2));
        // Read before any time runs, so the thaw belongs to the tap and not to the landing. The
        // refused tap above cost no layer: the first accepted one leaves 3 - 1 = 2.
        EXPECT_EQ(front->freezeCount, 3 - x);
        // Layers go from the highest index down: x = 1 removes layers[2], x = 2 removes layers[1]
        // and x = 3 removes layers[0].
        EXPECT_FALSE(layers[size_t(3 - x)]) << x; // innermost layer last
        world.Run(0.1f);
    }
    EXPECT_FALSE(front->isFrozen);
    EXPECT_FALSE(front->frozenObj);
    EXPECT_TRUE(front->iceBreakParticle);
    // One burst for each of the three layers, all played by the same particle object.
    EXPECT_EQ(front->iceBreakParticle->GetComponent<host::ParticleBurst>()->playCount, 3);
    EXPECT_EQ(back->freezeCount, 3); // not movable: keeps its ice
    EXPECT_TRUE(back->isFrozen);
    EXPECT_TRUE(world.Tap(0, 2));
    EXPECT_FALSE(world.RollAt(0, 2));
}

TEST(Roll, KeyOpensExactlyOneLockedRoll) {
    BoardWorld world("key_lock");
    world.Begin();
    Roll* keyRoll = world.RollAt(0, 1);
    Roll* a = world.RollAt(1, 1);
    Roll* b = world.RollAt(2, 1);
    ASSERT_TRUE(a->IsLocked() && b->IsLocked());
    world.Tap(1, 1);
    EXPECT_TRUE(world.RollAt(1, 1)); // locked: refused
    // Held as a Ref because the key is destroyed when it reaches the lock; the handle then tests
    // false, where a raw pointer would dangle.
    host::Ref<host::GameObject> key = keyRoll->keyObj;
    ASSERT_TRUE(world.Tap(0, 1));
    EXPECT_NE(key->transform()->parent(), keyRoll->transform()); // detached at once
    // The lock opens between 0.45 s and 0.45 + 0.1 = 0.55 s after the tap. Until then both rolls
    // stay locked, even though the key is already on its way.
    world.Run(0.45f);
    EXPECT_TRUE(a->IsLocked() && b->IsLocked());
    world.Run(0.1f);
    EXPECT_FALSE(key);
    // Two unequal flags mean exactly one lock is open. Which one is left to the game, so the lines
    // below look it up before tapping it.
    EXPECT_NE(a->IsLocked(), b->IsLocked());
    Roll* opened = a->IsLocked() ? b : a;
    EXPECT_TRUE(world.Tap(opened == a ? 1 : 2, 1));
    EXPECT_TRUE(opened->isMoved);
}

// The second key leaves while the first is still flying: each heads for a lock of its own.
TEST(Roll, KeysInFlightTogetherOpenDifferentLocks) {
    struct Case {
        const char* name;
        int locks;
        int openedAfterwards;
    };
    for (Case c : {Case{"two keys, two locks", 2, 2}, Case{"two keys, one lock", 1, 1}}) {
        std::vector<BlockSpec> blocks = {{.x = 0, .y = 0, .color = 8, .key = true},
                                         {.x = 1, .y = 0, .color = 16, .key = true}};
        for (int i = 0; i < c.locks; ++i)
            blocks.push_back({.x = 2 + i, .y = 0, .color = 32, .locked = true});
        // The keys sit at x = 0 and 1 and the locks from x = 2 on, so the grid is 4 wide for two
        // locks and 3 wide for one.
        BoardWorld world({LevelFile::FromText(LevelText(2 + c.locks, 1, blocks, {{2}}))});
        world.Begin();
        std::vector<Roll*> locked;
        for (int i = 0; i < c.locks; ++i)
            locked.push_back(world.RollAt(2 + i, 0));
        host::Ref<host::GameObject> secondKey = world.RollAt(1, 0)->keyObj;
        host::Vec3 secondKeyStart = secondKey->transform()->position();
        ASSERT_TRUE(world.Tap(0, 0));
        // A delay much shorter than the key's flight, so the second key must choose its target
        // before the first has opened anything. A choice based only on which rolls are still
        // locked could send both to the same one.
        world.Run(0.1f);
        ASSERT_TRUE(world.Tap(1, 0));
        world.Run(Key::JumpDuration + 0.1f);
        int opened = 0;
        for (Roll* roll : locked)
            opened += roll->IsLocked() ? 0 : 1;
        EXPECT_EQ(opened, c.openedAfterwards) << c.name;
        // With a single lock the first key has claimed it, so the second must neither be used up
        // nor leave its place.
        if (c.locks == 1) {
            ASSERT_TRUE(secondKey) << c.name << ": no lock was left for it";
            EXPECT_NEAR(secondKey->transform()->position().x, secondKeyStart.x, 1e-5) << c.name;
        } else {
            EXPECT_FALSE(secondKey) << c.name;
        }
    }
}

TEST(Roll, KeyWithoutALockStaysWhereItWas) {
    BoardWorld world(
        {LevelFile::FromText(LevelText(1, 1, {{.x = 0, .y = 0, .color = 8, .key = true}}, {{2}}))});
    world.Begin();
    host::Ref<host::GameObject> key = world.RollAt(0, 0)->keyObj;
    // The roll jumps away while the key must stay here, which it can only do if it no longer
    // follows the roll.
    host::Vec3 where = key->transform()->position();
    world.Tap(0, 0);
    world.Run(1.f);
    ASSERT_TRUE(key);
    EXPECT_NEAR(key->transform()->position().x, where.x, 1e-5);
    EXPECT_NEAR(key->transform()->position().y, where.y, 1e-5);
    world.spawner->ClearSpawnedLevel();
    EXPECT_FALSE(key); // it stayed with the level's pieces
}

TEST(Roll, PipeEmitsItsRollsIntoTheCellItFaces) {
    BoardWorld world("pipe");
    world.Begin();
    Pipe* pipe = world.Find("Pipe_2_3")->GetComponent<Pipe>();
    ASSERT_TRUE(world.Tap(2, 4));
    EXPECT_FALSE(world.RollAt(2, 4));
    world.Run(0.5f);
    // At the top of each pass the cell holds a freshly emitted roll. The tap at the end clears it
    // and the wait lets the pipe refill it, so two passes use up codes 8 and 16 and the cell stays
    // empty after that.
    for (int code : {8, 16}) {
        Roll* emitted = world.RollAt(2, 4);
        ASSERT_TRUE(emitted) << code;
        EXPECT_EQ(emitted->colorId, code);
        EXPECT_TRUE(emitted->isMovable);
        EXPECT_EQ(emitted->ModelColor(), world.spawner->GetColor(code));
        host::Vec3 at = emitted->transform()->position();
        host::Vec3 spawn = pipe->spawnPos->transform()->position();
        EXPECT_NEAR(at.x, spawn.x, 1e-5);
        EXPECT_NEAR(at.z, spawn.z, 1e-5);
        ASSERT_TRUE(world.Tap(2, 4));
        world.Run(0.5f);
    }
    EXPECT_FALSE(world.RollAt(2, 4));
    EXPECT_FALSE(pipe->IsEmitting());
    EXPECT_TRUE(world.Find("Pipe_2_3"));
    EXPECT_TRUE(IsCellOccupied(world.engine, 2, 3)); // the spent pipe still blocks its cell
}

TEST(Roll, ConnectedRollNeedsTwoContainersAndPullsItsPartner) {
    {
        // The pair at (0, 1)-(0, 0) beside three front-row rolls that take three of the four
        // containers.
        std::vector<BlockSpec> blocks =
            Walled(4, 2,
                   {{.x = 0, .y = 1, .color = 8, .type = 1, .linkType = 0, .dx = 0, .dy = -1},
                    {.x = 0, .y = 0, .color = 8, .type = 1, .linkType = 0, .dx = 0, .dy = 1},
                    {1, 1, 16},
                    {2, 1, 32},
                    {3, 1, 64}});
        BoardWorld world({LevelFile::FromText(LevelText(4, 2, blocks, {{2}}))});
        world.Begin();
        for (int x = 1; x <= 3; ++x)
            ASSERT_TRUE(world.Tap(x, 1));
        ASSERT_EQ(world.rollsManager->EmptyContainerCount(), 1);
        EXPECT_TRUE(world.Tap(0, 1));
        EXPECT_TRUE(world.RollAt(0, 1)); // one empty container: refused
    }
    std::vector<LevelFile> levels = {Fixture("connected")};
    BoardWorld world(levels);
    world.Begin();
    Roll* first = world.RollAt(0, 1);
    Roll* partner = world.RollAt(0, 0);
    ASSERT_TRUE(world.Tap(0, 1));
    EXPECT_FALSE(first->transform()->Find("RollMergeRing(Clone)"));
    world.Run(0.45f);
    // Only the first half was tapped. The partner follows by itself, takes the next container and
    // drops its link.
    EXPECT_TRUE(partner->isMoved);
    EXPECT_FALSE(partner->isConnectedRoll);
    EXPECT_EQ(world.rollsManager->rollContainers[1]->roll.get(), partner);
    world.Run(0.5f);
    // The container already names the partner at 0.45 s; the link from the partner back to its
    // container is checked only after another 0.5 s.
    EXPECT_EQ(partner->rollContainer.get(), world.rollsManager->rollContainers[1].get());
}

TEST(Roll, PointerPressOnTheScreenTapsTheRollUnderIt) {
    BoardWorld world("quick_loss");
    world.Begin();
    Roll* roll = world.RollAt(1, 0);
    // Aims half a unit above the roll's origin, so the ray goes for its body.
    host::Vec3 centre = roll->transform()->position() + host::Vec3{0, 0.5f, 0};
    host::Vec2 screen = host::Camera::main()->WorldToScreenPoint(centre);
    EXPECT_GT(screen.x, 0);
    EXPECT_LT(screen.x, host::Screen::width());
    EXPECT_GT(screen.y, 0);
    EXPECT_LT(screen.y, host::Screen::height() * 0.5f); // the board sits at the bottom
    // The press is only queued here; the next engine step delivers it through the real input path,
    // without the Tap helper.
    host::Input::PostPointer({host::PointerEvent::Type::Down, screen});
    world.engine.Step(1.f / 60);
    EXPECT_TRUE(roll->isMoved);
    EXPECT_FALSE(world.Find("Roll_1_0"));
}

} // namespace
} // namespace tangle::test
