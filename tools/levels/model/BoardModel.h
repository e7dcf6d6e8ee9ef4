// A compact model of the board's rules for a patient player: one tap, then everything the
// tap sets off (jumps, pipe emissions, movability, thawing, keys, partners following, rope
// transfers, the matching passes and the win and fail checks) runs to the end on a virtual
// clock before the next tap. It shares no code with the game, so the two check each other.
#pragma once

#include "levels/model/LevelFile.h"

#include <cstdint>
#include <vector>

namespace tangle::levels {

enum class Outcome { Playing, Won, Lost };
const char* OutcomeName(Outcome o);

// Which lock a key opens when several are shut (the game leaves it open).
enum class KeyChoice { FirstBuilt, LastBuilt };

struct ModelOptions {
    int containers = 4;
    // Length of one holder's rope transfer, in milliseconds: the game's two rope-end moves
    // plus 23 knot steps (0.2 + 23 x 0.05 + 0.2 s). Any length above 0.6 s gives the same
    // order of events, and so the same outcomes.
    int transferMs = 1550;
    KeyChoice keyChoice = KeyChoice::FirstBuilt;
    // Planning mode for the generator: a roll is cleared the moment it lands, so only the
    // board's own rules (movability, ice, keys, pipes, partners) limit the taps.
    bool clearOnArrival = false;
};

// Containers in the row for a level index.
int ContainerCount(int levelIndex);

class BoardModel {
  public:
    struct Roll {
        int color = 0;
        Position cell;       // the cell in its name, "Roll_x_y"
        int block = -1;      // index in the level's blocks; -1 for a pipe's roll
        bool onBoard = true; // still named after its cell
        bool gone = false;   // removed from its container, full
        bool movable = false;
        int freeze = 0; // ice layers left
        bool key = false;
        bool locked = false;
        bool connected = false;
        bool hidden = false;
        Position partnerStep;
        int container = -1;
        int consumed = 0; // holders assigned so far
        int paying = 0;   // holders paying right now
        // A hidden roll shows its colour from the moment it can move.
        bool Shown() const { return !hidden || movable; }
    };
    struct Pipe {
        Position cell;
        Position facing;
        std::vector<int> colors;
        int next = 0;
        bool Emits() const { return next < static_cast<int>(colors.size()); }
        Position Target() const { return {cell.x + facing.x, cell.y + facing.y}; }
    };
    struct Column {
        std::vector<QueueItem> items;
        int front = 0; // index of the front holder; == size when exhausted
        bool busy = false;
        int roll = -1; // the roll the front holder pays into
        bool HasFront() const { return front < static_cast<int>(items.size()); }
        // Whether the player can see item i's colour: a hide panel comes off when the holder
        // before it finishes; the first holder keeps its panel.
        bool Visible(int i) const { return !items[i].isHidden || (i > 0 && front >= i); }
    };

    BoardModel(const LevelData& level, const ModelOptions& options);

    // Whether the roll would accept a tap now (movable, no ice, no lock, room for a pair).
    bool CanTap(int roll) const;
    std::vector<int> TappableRolls() const;
    // The roll standing on a cell, or -1.
    int RollAt(Position cell) const;
    // Taps a roll and runs the board until it is quiet. False when the tap is refused.
    bool Tap(int roll);
    bool TapCell(Position cell);

    Outcome outcome() const { return outcome_; }
    // Still playing but no roll accepts a tap: the level cannot go on without tools.
    bool Stuck() const { return outcome_ == Outcome::Playing && TappableRolls().empty(); }
    // Rolls in the level right now (board, flight, containers).
    int LiveRolls() const;
    // Number of rolls a key has opened a lock of while another lock was also shut.
    int AmbiguousKeys() const { return ambiguousKeys_; }

    const std::vector<Roll>& rolls() const { return rolls_; }
    const std::vector<Pipe>& pipes() const { return pipes_; }
    const std::vector<Column>& columns() const { return columns_; }
    const std::vector<int>& containers() const { return containers_; }
    // Rolls in the order they landed in a container.
    const std::vector<int>& arrivals() const { return arrivals_; }
    Position gridSize() const { return grid_; }
    bool IsObstacleOrPipe(Position cell) const;

    // A fingerprint of the quiet state, for the solver's memory of visited states.
    uint64_t Hash() const;

  private:
    enum class EventKind { Arrive, Unlock, TransferEnd, MatchPass, FailCheck, WinCheck };
    struct Event {
        int time;
        int seq;
        EventKind kind;
        int arg;
    };

    void Schedule(int delayMs, EventKind kind, int arg);
    void RunUntilQuiet();
    bool HandleTap(int roll);
    void Arrive(int roll);
    void EmitFromPipes();
    void CheckAllRollsMovable();
    bool PathBlocked(Position cell) const;
    void FindKnotsHolder(int roll);
    void TransferEnd(int column);
    void MatchPass();
    void FailCheck();
    void WinCheck();
    int FirstEmptyContainer() const;
    int EmptyContainers() const;
    bool InMargin(Position p) const;
    int Slot(Position p) const;
    bool Occupied(Position p) const;

    ModelOptions options_;
    Position grid_;
    std::vector<Roll> rolls_;
    std::vector<Pipe> pipes_;
    std::vector<Column> columns_;
    std::vector<int> containers_;
    std::vector<int> rollAt_;    // per slot of the grid with a one-cell margin
    std::vector<uint8_t> solid_; // obstacle or pipe, per slot
    std::vector<Event> events_;
    std::vector<int> arrivals_;
    int now_ = 0;
    int seq_ = 0;
    Outcome outcome_ = Outcome::Playing;
    int ambiguousKeys_ = 0;
};

} // namespace tangle::levels
