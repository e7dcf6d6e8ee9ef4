// The board's rules on the model alone: no engine, no pieces, no clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/board/model/BoardModel.h"

namespace tangle::test {
namespace {

using RollSetup = BoardModel::RollSetup;

// A board as the level builder fills it: the grid, the containers, then the pieces; rolls of
// the front row (the last row) may leave from the start.
struct Board {
    BoardModel model;

    // Containers are numbered from 0 in the order they are added. Taps are switched on here, so a
    // test that needs an unstarted level switches them off again.
    Board(int width, int height, int containers = 4) {
        model.SetGrid(width, height);
        for (int i = 0; i < containers; ++i)
            model.AddContainer();
        model.AllowTaps(true);
    }

    // The front row is y = Height() - 1, so on a board of height 2 it is y = 1. Frozen and locked
    // rolls there are made movable too, which lets a test show that the ice or the lock, and not
    // the position, refuses the tap.
    RollId Roll(RollSetup setup) {
        RollId id = model.AddRoll(setup);
        if (setup.cell.y == model.Height() - 1) model.MakeMovable(id);
        return id;
    }
    // The default colour serves tests in which colour plays no part.
    RollId Roll(int x, int y, int color = 8) {
        return Roll(RollSetup{.cell = {x, y}, .colorId = color});
    }
    // Obstacles on every cell not listed, so a test controls every free neighbour.
    void WallExcept(const std::vector<Cell>& open) {
        // Walks the whole grid, so the open list must name the cells of rolls placed later as well
        // as the cells meant to stay empty.
        for (int x = 0; x < model.Width(); ++x)
            for (int y = 0; y < model.Height(); ++y)
                if (std::find(open.begin(), open.end(), Cell{x, y}) == open.end())
                    model.AddObstacle({x, y});
    }
    // Tap and land at once, as a patient player plays.
    ArrivalOutcome Play(RollId roll) {
        // A refused tap is recorded as a failure, but the landing is still run and its outcome
        // returned.
        EXPECT_TRUE(model.Tap(roll).Accepted()) << "roll " << roll;
        return model.Land(roll);
    }
    const BoardModel::RollState& operator[](RollId roll) const { return model.State(roll); }
};

// The step leads from the roll to its partner: (0, 1) with step (0, -1) points at (0, 0). A pair
// needs both rolls set up, each with the opposite step.
RollSetup Connected(int x, int y, Cell step) {
    return {.cell = {x, y}, .colorId = 8, .connected = true, .partnerStep = step};
}

// ---------------------------------------------------------------- refusals

struct RefusalCase {
    // The arrange function receives a fresh board of 4 by 2 with four containers and returns the
    // id to tap.
    std::string name;
    std::function<RollId(Board&)> arrange; // the roll to tap
    TapRefusal expected;
};

class BoardModelTapRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BoardModelTapRefusals, RefusedTapsChangeNothing) {
    Board board(4, 2);
    RollId roll = GetParam().arrange(board);
    // The contents of the containers are copied before the tap, so a refused roll that slipped
    // into one, or pushed another out, would show.
    std::vector<RollId> containers;
    for (int i = 0; i < board.model.ContainerCount(); ++i)
        containers.push_back(board.model.InContainer(i));
    // Knows comes first because one case taps an id that the level does not have. That case and
    // the roll that has already moved skip the checks of the cell at the end.
    bool wasOnBoard = board.model.Knows(roll) && board[roll].onBoard;

    TapDecision tap = board.model.Tap(roll);
    EXPECT_EQ(tap.refusal, GetParam().expected);
    EXPECT_FALSE(tap.Accepted());
    EXPECT_TRUE(tap.thawed.empty());
    for (int i = 0; i < board.model.ContainerCount(); ++i)
        EXPECT_EQ(board.model.InContainer(i), containers[size_t(i)]) << "container " << i;
    if (wasOnBoard) {
        EXPECT_TRUE(board[roll].onBoard);
        EXPECT_EQ(board.model.RollOn(board[roll].cell), roll) << "its cell stays taken";
    }
}

INSTANTIATE_TEST_SUITE_P(
    BoardModel, BoardModelTapRefusals,
    ::testing::Values(RefusalCase{"BehindTheFrontRowAtTheStart",
                                  [](Board& b) {
                                      b.Roll(0, 1);
                                      b.Roll(1, 1);
                                      return b.Roll(
                                          0, 0); // (1, 0) is free, but nothing has landed yet
                                  },
                                  TapRefusal::NotMovable},
                      RefusalCase{"BeforeTheLevelStarted",
                                  [](Board& b) {
                                      // The board's constructor allowed taps; this takes it back,
                                      // so a front roll is refused solely because of the start.
                                      b.model.AllowTaps(false);
                                      return b.Roll(0, 1);
                                  },
                                  TapRefusal::NotStarted},
                      RefusalCase{"Frozen",
                                  [](Board& b) {
                                      return b.Roll({.cell = {0, 1}, .frozen = true});
                                  },
                                  TapRefusal::Frozen},
                      RefusalCase{"Locked",
                                  [](Board& b) {
                                      return b.Roll({.cell = {0, 1}, .locked = true});
                                  },
                                  TapRefusal::Locked},
                      RefusalCase{"EveryContainerTaken",
                                  [](Board& b) {
                                      // Each tap frees its cell at once and takes a container at
                                      // once, without a landing. After x = 0 to 3 all four are
                                      // taken and (0, 1) is empty again for the fifth roll.
                                      for (int x = 0; x < 4; ++x)
                                          EXPECT_TRUE(b.model.Tap(b.Roll(x, 1)).Accepted());
                                      return b.Roll(0, 1); // a movable roll with nowhere to go
                                  },
                                  TapRefusal::NoEmptyContainer},
                      RefusalCase{"ConnectedWithOneEmptyContainer",
                                  [](Board& b) {
                                      // Three taps leave one of the four containers empty. That
                                      // would do for a single roll, but a connected one needs room
                                      // for its partner as well, and the refusal has a value of
                                      // its own.
                                      for (int x = 1; x < 4; ++x)
                                          EXPECT_TRUE(b.model.Tap(b.Roll(x, 1)).Accepted());
                                      // The partner stands behind at (0, 0) and each step points
                                      // at the other roll. The front one is returned, so its
                                      // position does not cause the refusal.
                                      b.Roll(Connected(0, 0, {0, 1}));
                                      return b.Roll(Connected(0, 1, {0, -1}));
                                  },
                                  TapRefusal::NoRoomForPair},
                      RefusalCase{"AlreadyMoved",
                                  [](Board& b) {
                                      // No landing follows the first tap: leaving the board is
                                      // enough for a second tap to be refused.
                                      RollId roll = b.Roll(0, 1);
                                      EXPECT_TRUE(b.model.Tap(roll).Accepted());
                                      return roll;
                                  },
                                  TapRefusal::AlreadyMoved},
                      RefusalCase{"NotARollOfTheLevel", [](Board&) { return RollId(7); },
                                  TapRefusal::UnknownRoll}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- taps and movement

TEST(BoardModel, TapTakesTheFirstEmptyContainerAndFreesTheCellAtOnce) {
    Board board(3, 2);
    RollId a = board.Roll(0, 1);
    RollId b = board.Roll(1, 1);
    // Nothing lands in this test, so all of the checks below describe the state right after a tap.
    TapDecision first = board.model.Tap(a);
    ASSERT_TRUE(first.Accepted());
    EXPECT_EQ(first.container, 0);
    EXPECT_EQ(first.freedCell, (Cell{0, 1}));
    EXPECT_EQ(board.model.RollOn({0, 1}), NoRoll);
    EXPECT_FALSE(board.model.IsOccupied({0, 1}));
    EXPECT_FALSE(board[a].onBoard);
    EXPECT_EQ(board[a].container, 0);
    // A second tap during the first jump goes to the next container.
    EXPECT_EQ(board.model.Tap(b).container, 1);
    EXPECT_EQ(board.model.InContainer(0), a);
    EXPECT_EQ(board.model.InContainer(1), b);
    // Two of the four default containers are taken.
    EXPECT_EQ(board.model.EmptyContainerCount(), 2);
}

TEST(BoardModel, AFreedNeighbourMakesARollMovableAtTheNextArrival) {
    // Column 0: a front roll with a roll behind it. Column 2: a roll behind an empty cell.
    Board board(3, 2);
    // The middle column is walled off, so the rolls in columns 0 and 2 depend on the cells of
    // their own column.
    board.model.AddObstacle({1, 0});
    board.model.AddObstacle({1, 1});
    RollId front = board.Roll(0, 1);
    RollId behind = board.Roll(0, 0);
    RollId lonely = board.Roll(2, 0);
    // The tap empties (0, 1), yet the roll behind stays unmovable until Land runs. Code that needs
    // the new movable rolls has to wait for the landing's outcome.
    ASSERT_TRUE(board.model.Tap(front).Accepted());
    EXPECT_FALSE(board[behind].movable) << "freed at the tap, but checked at the landing";
    EXPECT_EQ(board.model.Tap(behind).refusal, TapRefusal::NotMovable);

    // The landing looks at the whole board, not just beside the freed cell: the roll at (2, 0)
    // gets its way out from (2, 1), which was empty all along. The comparison also fixes the order
    // of the list.
    ArrivalOutcome landing = board.model.Land(front);
    EXPECT_EQ(landing.madeMovable, (std::vector<RollId>{behind, lonely}))
        << "empty cells of the level count as free too";
    EXPECT_TRUE(board[behind].movable);
    EXPECT_TRUE(board.model.Tap(behind).Accepted());
}

TEST(BoardModel, CellsOutsideTheGridNeverCountAsFree) {
    Board board(3, 3);
    // The roll at (0, 1) has the front roll, the inner roll and an obstacle around it, and the
    // grid's edge on the left. If the outside counted as free, its path would be open from the
    // start.
    board.WallExcept({{0, 2}, {0, 1}, {1, 1}});
    RollId front = board.Roll(0, 2);
    RollId edge = board.Roll(0, 1);
    RollId inner = board.Roll(1, 1);
    EXPECT_TRUE(board.model.IsPathBlocked({0, 1})) << "the grid's edge is on its left";
    EXPECT_TRUE(board.model.IsPathBlocked({0, 0}));
    // Emptying (0, 2) opens the way for the roll at (0, 1). The inner roll at (1, 1) still has
    // three obstacles and that roll around it, so it must not be in the list.
    ArrivalOutcome landing = board.Play(front);
    EXPECT_EQ(landing.madeMovable, (std::vector<RollId>{edge}));
    EXPECT_FALSE(board[inner].movable);
}

TEST(BoardModel, HiddenRollShowsOnceItCanMove) {
    Board board(1, 2);
    RollId front = board.Roll(0, 1);
    // It stands behind the front row, so the board helper does not make it movable and it starts
    // out hidden.
    RollId hidden = board.Roll({.cell = {0, 0}, .hidden = true});
    EXPECT_TRUE(board[hidden].hidden);
    // The landing makes the roll movable and uncovers it in the same step.
    board.Play(front);
    EXPECT_TRUE(board[hidden].movable);
    EXPECT_FALSE(board[hidden].hidden);
}

TEST(BoardModel, TwoBlocksOnOneCellBothStandAndTheCellStaysTakenUntilBothLeave) {
    Board board(1, 1);
    RollId a = board.Roll(0, 0);
    RollId b = board.Roll(0, 0);
    // Taking one roll away must not clear the whole cell: the lookup then finds the other roll,
    // and the cell is empty after the second tap.
    ASSERT_TRUE(board.model.Tap(a).Accepted());
    EXPECT_EQ(board.model.RollOn({0, 0}), b);
    ASSERT_TRUE(board.model.Tap(b).Accepted());
    EXPECT_EQ(board.model.RollOn({0, 0}), NoRoll);
}

// ---------------------------------------------------------------- connected rolls

TEST(BoardModel, ConnectedRollPullsItsPartnerIntoTheNextContainerOnLanding) {
    Board board(2, 2);
    // With (1, 0) blocked, the partner at (0, 0) can get out through the first roll's cell alone,
    // so it is not movable before that roll leaves.
    board.model.AddObstacle({1, 0});
    RollId first = board.Roll(Connected(0, 1, {0, -1}));
    RollId partner = board.Roll(Connected(0, 0, {0, 1}));
    TapDecision tap = board.model.Tap(first);
    ASSERT_TRUE(tap.Accepted());
    EXPECT_TRUE(board[partner].onBoard) << "the partner follows at the landing";

    // The order inside the landing matters: movable rolls are updated first, then the partner is
    // tapped. The other way round the pull would be refused, as the partner would still be
    // blocked.
    ArrivalOutcome landing = board.model.Land(first);
    EXPECT_EQ(landing.partner, partner);
    // The link is removed before the partner's own landing, which keeps it from looking back for
    // the first roll.
    EXPECT_FALSE(board[partner].connected);
    ASSERT_TRUE(landing.partnerTap.Accepted()) << "it became movable just before the pull";
    EXPECT_EQ(landing.partnerTap.container, 1);
    EXPECT_FALSE(board[partner].onBoard);
    // The partner no longer pulls anything when it lands.
    EXPECT_EQ(board.model.Land(partner).partner, NoRoll);
    EXPECT_EQ(board.model.Moves(), 1) << "the pulled partner is no move of the player's";
    EXPECT_FALSE(board.model.Tap(partner).Accepted());
    EXPECT_EQ(board.model.Moves(), 1) << "nor is a refused tap";
    board.model.Clear();
    EXPECT_EQ(board.model.Moves(), 0) << "a new level counts from none";
}

TEST(BoardModel, PartnerThatCannotMoveStaysAsAnOrdinaryRoll) {
    Board board(2, 2);
    // Both rolls stand in the front row, so position does not hold the partner back.
    RollId first = board.Roll(Connected(0, 1, {1, 0}));
    RollSetup frozen = Connected(1, 1, {-1, 0});
    frozen.frozen = true;
    RollId partner = board.Roll(frozen);
    // The first roll's tap takes one of the partner's three layers of ice. Two are left at the
    // landing, so the pull is refused.
    ArrivalOutcome landing = board.Play(first);
    EXPECT_EQ(landing.partner, partner);
    EXPECT_EQ(landing.partnerTap.refusal, TapRefusal::Frozen);
    EXPECT_TRUE(board[partner].onBoard);
    // The pull is tried once. After a refusal the link is gone, and the roll can later be played
    // alone.
    EXPECT_FALSE(board[partner].connected);
}

TEST(BoardModel, PartnerThatAlreadyLeftEndsTheConnectedMove) {
    Board board(2, 1);
    RollId a = board.Roll(Connected(0, 0, {1, 0}));
    RollId b = board.Roll(Connected(1, 0, {-1, 0}));
    // Both rolls are tapped before either lands, so at the first landing the cell that the step
    // points at is already empty and there is nothing to pull.
    ASSERT_TRUE(board.model.Tap(a).Accepted());
    ASSERT_TRUE(board.model.Tap(b).Accepted()) << "two containers were still empty";
    EXPECT_EQ(board.model.Land(a).partner, NoRoll);
}

// ---------------------------------------------------------------- ice

TEST(BoardModel, EachMoveThawsOneLayerOffEveryMovableFrozenRoll) {
    // Seven containers, so the three moves and the thawed roll do not run out of room.
    Board board(4, 3, 7);
    RollId front = board.Roll({.cell = {0, 2}, .frozen = true});
    // The obstacles at (1, 0) and (0, 1) close it in, so it stays unmovable throughout the test.
    RollId back = board.Roll({.cell = {0, 0}, .frozen = true});
    board.model.AddObstacle({1, 0});
    board.model.AddObstacle({0, 1});
    board.model.AddObstacle({1, 1});
    // The layers go from 3 to 2, 1 and 0 as x goes from 1 to 3, and the ice is off at zero. The
    // thaw belongs to the tap, since nothing lands here.
    for (int x = 1; x <= 3; ++x) {
        RollId other = board.Roll(x, 2);
        TapDecision tap = board.model.Tap(other);
        ASSERT_TRUE(tap.Accepted());
        EXPECT_EQ(tap.thawed, (std::vector<RollId>{front})) << x;
        EXPECT_EQ(board[front].freezeCount, 3 - x);
        EXPECT_EQ(board[front].frozen, x < 3);
        if (x < 3) {
            // This refused tap must not take a layer itself: if it did, the count in the next
            // round would be one too low.
            EXPECT_EQ(board.model.Tap(front).refusal, TapRefusal::Frozen) << x;
        }
    }
    EXPECT_EQ(board[back].freezeCount, 3) << "not movable: it keeps its ice";
    EXPECT_TRUE(board[back].frozen);
    TapDecision thawedOut = board.model.Tap(front);
    EXPECT_TRUE(thawedOut.Accepted());
    // The thawed roll is leaving and the other frozen one cannot move, so there is nothing left to
    // thaw.
    EXPECT_TRUE(thawedOut.thawed.empty());
}

// ---------------------------------------------------------------- keys and locks

TEST(BoardModel, KeyClaimsALockAtTheTapAndTheLockOpensWhenTheKeyArrives) {
    // In a single row both rolls are movable from the start, so the refusals below come from the
    // lock.
    Board board(2, 1);
    RollId key = board.Roll({.cell = {0, 0}, .hasKey = true});
    RollId locked = board.Roll({.cell = {1, 0}, .locked = true});
    TapDecision tap = board.model.Tap(key);
    ASSERT_TRUE(tap.Accepted());
    EXPECT_TRUE(tap.sendsKey);
    EXPECT_EQ(tap.keyTarget, locked);
    // The claim reserves the lock while the key is under way but does not open it. The model does
    // not track the flight: the caller reports the key's arrival with OpenLock.
    EXPECT_TRUE(board[locked].lockClaimed);
    EXPECT_EQ(board.model.Tap(locked).refusal, TapRefusal::Locked) << "the key is still flying";
    board.model.OpenLock(locked);
    EXPECT_TRUE(board.model.Tap(locked).Accepted());
}

// The list of expected results needs one entry for each key, because the test reads it by key
// number.
struct KeyCase {
    std::string name;
    int keys;
    int locks;
    std::vector<bool> keyFindsALock; // per key, in tap order
};

class BoardModelKeyClaims : public ::testing::TestWithParam<KeyCase> {};

// Every key in flight has a lock of its own; keys beyond the locks find none.
TEST_P(BoardModelKeyClaims, EachKeyInFlightClaimsADifferentLock) {
    const KeyCase& c = GetParam();
    // The row holds the keys first, then the locks, then one plain roll. Two keys and one lock
    // give a width of 4, with the keys at x = 0 and 1, the lock at 2 and the plain roll at 3.
    Board board(c.keys + c.locks + 1, 1, 7);
    std::vector<RollId> keys;
    for (int i = 0; i < c.keys; ++i)
        keys.push_back(board.Roll({.cell = {i, 0}, .hasKey = true}));
    for (int i = 0; i < c.locks; ++i)
        board.Roll({.cell = {c.keys + i, 0}, .locked = true});
    // Gives a faulty search something wrong to pick: a claim on this roll would fail the check
    // that the target is locked.
    board.Roll(c.keys + c.locks, 0); // a roll that is neither
    std::vector<RollId> claimed;
    for (size_t i = 0; i < keys.size(); ++i) {
        // No lock is opened between the taps, so earlier claims are still standing when the next
        // key looks for a target.
        TapDecision tap = board.model.Tap(keys[i]); // no key has arrived yet
        ASSERT_TRUE(tap.Accepted());
        // A key is sent even when no lock is free for it; the target is then NoRoll, which callers
        // have to handle.
        EXPECT_TRUE(tap.sendsKey);
        EXPECT_EQ(tap.keyTarget != NoRoll, c.keyFindsALock[i]) << "key " << i;
        if (tap.keyTarget == NoRoll) continue;
        EXPECT_TRUE(board[tap.keyTarget].locked);
        // Two keys on one lock would waste the second and leave another lock shut.
        EXPECT_EQ(std::count(claimed.begin(), claimed.end(), tap.keyTarget), 0)
            << "key " << i << " claimed a lock another key is flying to";
        claimed.push_back(tap.keyTarget);
    }
}

INSTANTIATE_TEST_SUITE_P(BoardModel, BoardModelKeyClaims,
                         ::testing::Values(KeyCase{"OneKeyNoLock", 1, 0, {false}},
                                           KeyCase{"OneKeyTwoLocks", 1, 2, {true}},
                                           KeyCase{"TwoKeysTwoLocks", 2, 2, {true, true}},
                                           KeyCase{"TwoKeysOneLock", 2, 1, {true, false}}),
                         [](const auto& info) { return info.param.name; });

TEST(BoardModel, ALockFreedOfItsClaimIsNotClaimedAgain) {
    Board board(4, 1);
    RollId firstKey = board.Roll({.cell = {0, 0}, .hasKey = true});
    RollId locked = board.Roll({.cell = {1, 0}, .locked = true});
    RollId secondKey = board.Roll({.cell = {2, 0}, .hasKey = true});
    EXPECT_EQ(board.model.Tap(firstKey).keyTarget, locked);
    // Opening ends the claim and the lock together. A search that looked at claims alone would
    // offer this roll to the second key.
    board.model.OpenLock(locked);
    EXPECT_EQ(board.model.Tap(secondKey).keyTarget, NoRoll) << "the only lock is open";
}

// ---------------------------------------------------------------- pipes

TEST(BoardModel, PipeEmitsItsColoursInOrderThenStopsAndStillBlocksItsCell) {
    Board board(5, 5);
    // The pipe stands at (2, 3) and faces (0, 1), so its rolls appear at (2, 4), in the front row.
    // It holds two colours.
    PipeId pipe = board.model.AddPipe({2, 3}, {0, 1}, {8, 16});
    // The first roll stands on the pipe's exit cell, so the pipe has to wait until it is played.
    RollId roll = board.Roll(2, 4);
    for (int code : {8, 16}) {
        ArrivalOutcome landing = board.Play(roll);
        // An ASSERT, because front() on an empty list would be undefined.
        ASSERT_EQ(landing.emissions.size(), 1u) << code;
        const PipeEmission& emission = landing.emissions.front();
        EXPECT_EQ(emission.pipe, pipe);
        EXPECT_EQ(emission.cell, (Cell{2, 4}));
        EXPECT_EQ(emission.colorId, code);
        // The next round plays the roll just emitted, which empties the exit cell again. The test
        // uses three of the four containers in all.
        roll = emission.roll;
        EXPECT_TRUE(board[roll].movable) << "an emitted roll may leave at once";
        EXPECT_EQ(board[roll].colorId, code);
        EXPECT_EQ(board.model.RollOn({2, 4}), roll);
    }
    // The third landing finds the exit cell free but no colours left, so it emits nothing.
    ArrivalOutcome last = board.Play(roll);
    EXPECT_TRUE(last.emissions.empty());
    EXPECT_FALSE(board.model.Pipe(pipe).Emitting());
    EXPECT_TRUE(board.model.IsOccupied({2, 3})) << "the spent pipe still blocks its cell";
}

TEST(BoardModel, PipeWaitsWhileARollStandsInFrontOfItAndIgnoresTheGridsEdge) {
    Board board(2, 2);
    // This pipe's exit is (0, 1), where both rolls below are placed.
    board.model.AddPipe({0, 0}, {0, 1}, {8});
    board.model.AddPipe({1, 1}, {0, 1}, {16}); // faces off the board
    RollId blocker = board.Roll(0, 1);
    RollId other = board.Roll(0, 1); // a second block on the same cell
    // One of the two rolls leaves, but the other still holds (0, 1), so the first pipe waits.
    ArrivalOutcome landing = board.Play(other);
    ASSERT_EQ(landing.emissions.size(), 1u) << "only the pipe facing off the board emits";
    // The second pipe at (1, 1) emits onto (1, 2), one row past a grid of height 2. The model
    // keeps rolls on such cells, and RollOn finds them there.
    EXPECT_EQ(landing.emissions[0].cell, (Cell{1, 2}));
    EXPECT_FALSE(board.model.InGrid(landing.emissions[0].cell));
    EXPECT_EQ(board.model.RollOn({1, 2}), landing.emissions[0].roll);
    EXPECT_TRUE(board[blocker].onBoard);
}

// ---------------------------------------------------------------- containers and the level

TEST(BoardModel, ReleasedContainerIsEmptyAgainAndTheLevelKnowsWhenNoRollIsLeft) {
    Board board(2, 1, 4);
    RollId a = board.Roll(0, 0);
    RollId b = board.Roll(1, 0);
    board.Play(a);
    board.Play(b);
    // Rolls waiting in containers still count, although none stands on the board any more.
    EXPECT_TRUE(board.model.AnyRollLeft());
    // Release takes the roll and returns the index of the container it frees, or -1 when the roll
    // is in none, so a repeated call does no harm.
    EXPECT_EQ(board.model.Release(a), 0);
    EXPECT_EQ(board.model.FirstEmptyContainer(), 0);
    EXPECT_EQ(board.model.Release(a), -1) << "a roll in no container";
    EXPECT_TRUE(board.model.AnyRollLeft());
    board.model.Release(b);
    EXPECT_FALSE(board.model.AnyRollLeft());
}

TEST(BoardModel, ThreeHoldersFillARollAndItTakesNoMore) {
    Board board(1, 1);
    RollId roll = board.Roll(0, 0);
    board.Play(roll);
    // Each round checks the roll before its next holder is taken. TakeHolder returns the new
    // count, so the results are 1, 2 and 3, and the roll is full after the last.
    for (int held = 1; held <= BoardModel::HoldersToFill; ++held) {
        EXPECT_TRUE(board.model.NeedsRope(roll)) << held;
        EXPECT_FALSE(board.model.IsFull(roll)) << held;
        EXPECT_EQ(board.model.TakeHolder(roll), held);
    }
    EXPECT_FALSE(board.model.NeedsRope(roll));
    EXPECT_TRUE(board.model.IsFull(roll));
    EXPECT_FALSE(board.model.NeedsRope(RollId(5))) << "not a roll of the level";
}

// One question to the model: which rolls wait in containers, which holders are idle, and how many
// may be used.
struct CollectCase {
    const char* what;
    std::vector<std::pair<int, int>> contained; // colour, holders it has, left to right
    std::vector<int> idle;
    int maxHolders;
    int filled;
};

TEST(BoardModel, ACollectFillsTheRollsItCanCompleteFromTheLeftWithinItsCap) {
    // With five idle holders for two empty rolls of one colour, the left roll takes three and the
    // remaining two cannot complete the other, so the answer is 1. With a cap of 4, the first roll
    // uses three and leaves one, so the second is not filled although its holders are there. The
    // case of mixed colours shows that the order of the idle holders does not matter.
    const CollectCase cases[] = {
        {"three idle holders of its colour", {{8, 0}}, {8, 8, 8}, 10, 1},
        {"two are not enough", {{8, 0}}, {8, 8}, 10, 0},
        {"one completes a roll that has two", {{8, 2}}, {8}, 10, 1},
        {"the left roll is served first", {{8, 0}, {8, 0}}, {8, 8, 8, 8, 8}, 10, 1},
        {"the cap stops the second roll", {{8, 0}, {16, 0}}, {8, 8, 8, 16, 16, 16}, 4, 1},
        {"both within the cap", {{8, 0}, {16, 0}}, {16, 8, 16, 8, 16, 8}, 10, 2},
        {"no holder of its colour", {{8, 0}}, {16, 16, 16}, 10, 0},
        {"nothing contained", {}, {8, 8, 8}, 10, 0},
    };
    for (const CollectCase& c : cases) {
        SCOPED_TRACE(c.what);
        Board board(4, 1, 4);
        // Playing from x = 0 upwards puts the rolls into the containers in the same order, so left
        // in the list is left in the row.
        for (int x = 0; x < int(c.contained.size()); ++x) {
            RollId roll = board.Roll(x, 0, c.contained[size_t(x)].first);
            board.Play(roll);
            // Holders taken beforehand lower what is still needed: a roll with two is completed by
            // one more.
            for (int held = 0; held < c.contained[size_t(x)].second; ++held)
                board.model.TakeHolder(roll);
        }
        EXPECT_EQ(board.model.RollsACollectWouldFill(c.idle, c.maxHolders), c.filled);
    }
}

TEST(BoardModel, EveryContainerTakenIsKnownAtTheTap) {
    Board board(4, 1, 4);
    for (int x = 0; x < 4; ++x) {
        EXPECT_FALSE(board.model.EveryContainerTaken()) << x;
        // The roll is tapped but not landed: a container counts as taken from the tap, while the
        // roll is still on its way.
        board.model.Tap(board.Roll(x, 0));
    }
    EXPECT_TRUE(board.model.EveryContainerTaken());
    EXPECT_EQ(board.model.FirstEmptyContainer(), -1);
}

// The last roll leaving the board ends the player's part; a roll still standing (even one
// that cannot move yet) or a pipe with rolls to emit keeps it open.
TEST(BoardModel, OnlyThePayoutIsLeftOnceNoRollStandsAndNoPipeEmits) {
    Board board(3, 2, 4);
    // The exit cell (2, 1) is empty from the start, yet the pipe emits nothing until the first
    // landing.
    PipeId pipe = board.model.AddPipe({2, 0}, {0, 1}, {16});
    RollId front = board.Roll(0, 1);
    RollId behind = board.Roll(0, 0);
    EXPECT_FALSE(board.model.OnlyPayoutLeft()) << "two rolls stand";
    // This one landing both makes the pipe emit and frees the roll behind. That roll could now
    // leave, but while it stands the player still has something to do.
    ArrivalOutcome landing = board.Play(front);
    ASSERT_EQ(landing.emissions.size(), 1u);
    EXPECT_FALSE(board.model.OnlyPayoutLeft()) << "the emitted roll and the one behind stand";
    board.Play(landing.emissions[0].roll);
    EXPECT_FALSE(board.model.Pipe(pipe).Emitting());
    EXPECT_FALSE(board.model.OnlyPayoutLeft()) << "the roll behind stands";
    EXPECT_TRUE(board.model.Tap(behind).Accepted());
    // The last roll is still jumping here. The answer depends on what stands on the board and in
    // the pipes, not on what has landed.
    EXPECT_TRUE(board.model.OnlyPayoutLeft()) << "decided at the tap, before the landing";
    // Releasing the three rolls empties the containers. The answer then turns false again, so it
    // cannot serve as a test for a finished level; AnyRollLeft tells that.
    board.model.Release(front);
    board.model.Release(landing.emissions[0].roll);
    board.model.Release(behind);
    EXPECT_FALSE(board.model.OnlyPayoutLeft()) << "no roll left: nothing to pay";
}

TEST(BoardModel, APipeWithRollsToEmitKeepsThePlayerInTheGame) {
    Board board(2, 2, 4);
    board.model.AddPipe({1, 0}, {0, 1}, {8, 16});
    RollId blocker = board.Roll(1, 1); // the pipe waits for its cell
    // After this tap no roll stands and the exit cell (1, 1) is free, but the pipe still has two
    // colours. Without a look at the pipes the game would be taken out of the player's hands too
    // early.
    EXPECT_TRUE(board.model.Tap(blocker).Accepted());
    EXPECT_FALSE(board.model.OnlyPayoutLeft()) << "the pipe emits when the roll lands";
}

TEST(BoardModel, ClearingForgetsTheLevelButKeepsWhatTheFlowSaid) {
    Board board(2, 1);
    // Whether taps are allowed and whether the fail check is held are set from outside the level,
    // so Clear leaves both as they are.
    board.model.HoldFailCheck(true);
    board.Roll(0, 0);
    // The grid, the rolls and the containers are all dropped, so the next level has to set its
    // size and add its containers again before any roll is placed.
    board.model.Clear();
    EXPECT_FALSE(board.model.AnyRollLeft());
    EXPECT_EQ(board.model.RollCount(), 0);
    EXPECT_EQ(board.model.ContainerCount(), 0);
    EXPECT_TRUE(board.model.IsPathBlocked({0, 0})) << "no grid: no cell is free";
    EXPECT_TRUE(board.model.TapsAllowed());
    EXPECT_TRUE(board.model.FailCheckHeld());
}

} // namespace
} // namespace tangle::test
