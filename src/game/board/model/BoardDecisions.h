// BoardDecisions: what the board model answers when a roll is tapped and when it lands — a
// refusal with its reason, or the consequences the board's pieces then play out.
#pragma once

#include <vector>

#include "game/board/model/BoardCell.h"

namespace tangle {

// A roll of the level, numbered in the order the model learnt of it; stable for the level.
using RollId = int;
inline constexpr RollId NoRoll = -1;
using PipeId = int;

enum class TapRefusal {
    None,          // accepted
    UnknownRoll,   // not a roll of this level
    NotStarted,    // the level has not started
    AlreadyMoved,  // it left the board before
    NotMovable,    // no free way out yet
    Frozen,        // ice left on it
    Locked,        // its lock is still on
    NoRoomForPair, // a connected roll needs two empty containers
    NoEmptyContainer,
};

struct TapDecision {
    TapRefusal refusal = TapRefusal::None;
    // Accepted taps only.
    int container = -1;         // the container taken, in container order
    Cell freedCell;             // the cell the roll leaves, free from now on
    bool sendsKey = false;      // the roll carries a key, which leaves with it
    RollId keyTarget = NoRoll;  // the lock that key has claimed, if any was free
    std::vector<RollId> thawed; // one layer of ice off each

    bool Accepted() const { return refusal == TapRefusal::None; }
};

struct PipeEmission {
    PipeId pipe = -1;
    RollId roll = NoRoll; // the new roll
    Cell cell;            // where it stands
    int colorId = 0;
};

struct ArrivalOutcome {
    std::vector<PipeEmission> emissions; // pipes refill first, so they block at once
    std::vector<RollId> madeMovable;
    RollId partner = NoRoll; // the connected partner pulled after the roll
    TapDecision partnerTap;  // that partner's own tap
};

} // namespace tangle
