// BoardModel: the board's rules over plain data — the cells and what stands on them, each
// roll's state, the container row with its reservations, the pipes' queues and the locks that
// flying keys have claimed. It decides each tap when it happens and each arrival when the jump
// ends; the board's pieces animate those decisions and mirror the state they show. The level
// builder fills it and clears it with the level; the level flow tells it whether taps count
// and whether a revive holds the fail check back.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardDecisions.h"

namespace tangle {

class BoardModel {
  public:
    static constexpr int StartFreezeCount = 3;
    static constexpr int HoldersToFill = 3; // knot holders whose rope fills a roll

    // A roll as the level file places it.
    struct RollSetup {
        Cell cell;
        int colorId = 0;
        bool hidden = false;
        bool frozen = false;
        bool locked = false;
        bool hasKey = false;
        bool connected = false;
        Cell partnerStep; // from this roll to its partner
    };

    struct RollState {
        Cell cell; // where it stands, or stood before it left
        int colorId = 0;
        bool onBoard = true;
        bool movable = false;
        bool hidden = false;
        bool frozen = false;
        int freezeCount = StartFreezeCount;
        bool locked = false;
        bool lockClaimed = false; // a key is on its way to this lock
        bool hasKey = false;
        bool connected = false;
        Cell partnerStep;
        int container = -1;
        int holders = 0;   // knot holders assigned to it in its container
        bool gone = false; // removed from the level
    };

    struct PipeState {
        Cell cell;
        Cell facing;
        std::vector<int> colors; // in emission order
        std::size_t next = 0;

        bool Emitting() const { return next < colors.size(); }
        Cell Target() const { return cell + facing; }
    };

    // ---- building
    // Forgets the level; the level flow's settings stay.
    void Clear();
    void SetGrid(int width, int height);
    int AddContainer();
    void AddObstacle(Cell cell);
    PipeId AddPipe(Cell cell, Cell facing, std::vector<int> colors);
    RollId AddRoll(const RollSetup& setup);
    // A roll of the open front row may leave from the start.
    void MakeMovable(RollId roll);

    // ---- what the level flow tells the board
    void AllowTaps(bool allowed) { tapsAllowed_ = allowed; }
    bool TapsAllowed() const { return tapsAllowed_; }
    void HoldFailCheck(bool held) { failCheckHeld_ = held; }
    bool FailCheckHeld() const { return failCheckHeld_; }

    // ---- play
    // Refused, or accepted: the container is taken, the cell freed, the key's lock claimed and
    // the ice thawed now.
    TapDecision Tap(RollId roll);
    // What a tap on the roll would get now, without taking it.
    TapRefusal RefusalOf(RollId roll) const;
    // Taps of the player the board took since the level was built (a pulled partner's is not
    // one).
    int Moves() const { return moves_; }
    // The jump ended: pipes refill the cells they face, rolls with a free neighbour become
    // movable, and a connected roll pulls its partner (whose own tap is decided here too).
    ArrivalOutcome Land(RollId roll);
    // Every waiting roll with a free neighbour inside the grid becomes movable; the ones that
    // did, in roll order.
    std::vector<RollId> CheckAllMovable();
    // A flying key reached its lock.
    void OpenLock(RollId lockedRoll);
    // One more knot holder pays into the roll (a front holder it matched, or one a tool sent);
    // how many it has now.
    int TakeHolder(RollId roll);
    // A full roll leaves its container; the container it held, or -1.
    int Release(RollId roll);
    // A roll the board could not make leaves the level.
    void Discard(RollId roll);

    // ---- questions
    bool Knows(RollId roll) const { return roll >= 0 && std::size_t(roll) < rolls_.size(); }
    const RollState& State(RollId roll) const { return rolls_[std::size_t(roll)]; }
    const PipeState& Pipe(PipeId pipe) const { return pipes_[std::size_t(pipe)]; }
    // Fewer than three holders assigned: more rope is welcome.
    bool NeedsRope(RollId roll) const { return Knows(roll) && State(roll).holders < HoldersToFill; }
    bool IsFull(RollId roll) const { return Knows(roll) && State(roll).holders == HoldersToFill; }
    int RollCount() const { return int(rolls_.size()); }
    bool AnyRollLeft() const { return liveRolls_ > 0; }
    // Rolls are left, but none on the board and no pipe has one to emit: no tap can change
    // what happens now, only the rope still to pay into the containers' rolls.
    bool OnlyPayoutLeft() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool InGrid(Cell cell) const;
    // A roll, obstacle or pipe stands on the cell.
    bool IsOccupied(Cell cell) const;
    // No neighbour (x+1, x−1, y+1, y−1) inside the grid is free.
    bool IsPathBlocked(Cell cell) const;
    // A roll standing on the cell, or NoRoll.
    RollId RollOn(Cell cell) const;

    int ContainerCount() const { return int(containers_.size()); }
    RollId InContainer(int container) const { return containers_[std::size_t(container)]; }
    int FirstEmptyContainer() const;
    int EmptyContainerCount() const;
    bool EveryContainerTaken() const { return FirstEmptyContainer() < 0; }
    // How many contained rolls a collect would fill: it sends idle holders (their colours
    // given, any order) to the rolls that need rope, container by container from the left, at
    // most maxHolders of them in all. A filled roll frees its container.
    int RollsACollectWouldFill(const std::vector<int>& idleHolderColors, int maxHolders) const;

  private:
    struct CellContent {
        RollId roll = NoRoll;
        std::uint16_t moreRolls = 0; // two blocks on one cell are both built
        bool obstacle = false;
        bool pipe = false;
    };

    const CellContent* Find(Cell cell) const;
    CellContent& Make(Cell cell);
    void Stand(RollId roll);
    void Leave(RollId roll);
    RollState& Mutable(RollId roll) { return rolls_[std::size_t(roll)]; }
    TapRefusal Refusal(const RollState& roll) const;
    TapDecision Decide(RollId roll);
    RollId ClaimLock();
    std::vector<RollId> Thaw();
    void Emit(ArrivalOutcome& out);

    int width_ = 0;
    int height_ = 0;
    std::vector<CellContent> cells_;                     // [x * height + y]
    std::map<std::pair<int, int>, CellContent> outside_; // cells off the grid
    std::vector<RollState> rolls_;
    std::vector<PipeState> pipes_;
    std::vector<RollId> containers_;
    int liveRolls_ = 0;
    int moves_ = 0;
    bool tapsAllowed_ = false;
    bool failCheckHeld_ = false;
};

} // namespace tangle
