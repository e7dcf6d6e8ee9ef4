/*
 * Plays a level one tap at a time on a virtual clock, with integers standing for rolls, columns
 * and containers. The constructor turns the level's blocks into records and two lookup arrays per
 * cell; a tap then moves a roll into a container and queues timed events. RunUntilQuiet takes
 * those events in time order, and their handlers queue more until none are left, so the public
 * calls see only settled states. A roll keeps its index in rolls_ for good, and that index is what
 * rollAt_, containers_, the columns and the events hold.
 */
#include "levels/model/BoardModel.h"
#include "levels/model/BlockKinds.h"

#include <algorithm>

namespace tangle::levels {
namespace {

// The board's fixed timings, in milliseconds.
constexpr int RollJumpMs = 400; // a tapped roll's jump into its container
constexpr int KeyJumpMs = 500;  // a key's jump to the lock it opens
constexpr int MatchDelayMs = 100;
constexpr int FailDelayMs = 200;
constexpr int WinDelayMs = 200;
// Hash packs the layer count into three bits, so a value above 7 would spill into the key flag.
constexpr int IceLayers = 3;
constexpr int HoldersPerRoll = 3;

// Facings a pipe recognises; anything else acts as (0, 1).
Position Facing(Position d) {
    // A one-cell step keeps a pipe's target inside the margin, so EmitFromPipes can index rollAt_
    // with it directly. Both (0, 0) and (1, 1) turn into (0, 1).
    bool unit = (d.x == 0 && (d.y == 1 || d.y == -1)) || (d.y == 0 && (d.x == 1 || d.x == -1));
    return unit ? d : Position{0, 1};
}

// Folds one value into the running hash. Order matters, so the same counts held by different rolls
// or columns give different results.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdULL;
    return h ^ (h >> 33);
}

} // namespace

const char* OutcomeName(Outcome o) {
    switch (o) {
    case Outcome::Won:
        return "won";
    case Outcome::Lost:
        return "lost";
    default:
        return "playing";
    }
}

// Index 3 still gives 4, 4 to 11 give 5, 12 to 23 give 6, and 24 upward gives 7.
int ContainerCount(int levelIndex) {
    if (levelIndex <= 3) return 4;
    if (levelIndex <= 11) return 5;
    if (levelIndex <= 23) return 6;
    return 7;
}

BoardModel::BoardModel(const LevelData& level, const ModelOptions& options)
    : options_(options), grid_{std::max(0, level.gridSize.x), std::max(0, level.gridSize.y)} {
    containers_.assign(std::max(0, options.containers), -1);
    // The margin of one cell on each side gives slots to neighbours just off the board, such as
    // the target of a pipe at the edge.
    rollAt_.assign(static_cast<size_t>(grid_.x + 2) * (grid_.y + 2), -1);
    solid_.assign(rollAt_.size(), 0);
    for (size_t i = 0; i < level.blocks.size(); ++i) {
        const BlockData& b = level.blocks[i];
        // Blocks with no cell, or one off the grid, are skipped, so an index in rolls_ can differ
        // from the block's index; Roll::block keeps the latter.
        if (!b.position) continue;
        Position p = *b.position;
        if (p.x < 0 || p.y < 0 || p.x >= grid_.x || p.y >= grid_.y) continue;
        if (b.IsPipe()) {
            Pipe pipe{p, Facing(b.targetDirection), {}, 0};
            for (const AttachmentData& a : b.attachments)
                pipe.colors.push_back(a.color);
            pipes_.push_back(std::move(pipe));
            solid_[Slot(p)] = 1;
        } else if (IsRoll(b)) {
            Roll r;
            r.color = b.state.color;
            r.cell = p;
            r.block = static_cast<int>(i);
            r.hidden = b.state.isHidden;
            r.freeze = b.state.isFrozen ? IceLayers : 0;
            r.key = b.state.isKey;
            r.locked = IsLockedRoll(b);
            r.connected = IsConnectedRoll(b);
            r.partnerStep = b.targetDirection;
            // Only the last row starts movable. Other rolls wait for the first landing, even if a
            // neighbouring cell is empty from the start.
            r.movable = p.y == grid_.y - 1;
            rollAt_[Slot(p)] = static_cast<int>(rolls_.size());
            rolls_.push_back(r);
        } else {
            solid_[Slot(p)] = 1;
        }
    }
    for (const BlindQueueColumn& c : level.blindQueues)
        columns_.push_back(Column{c.column, 0, false, -1});
}

bool BoardModel::InMargin(Position p) const {
    return p.x >= -1 && p.y >= -1 && p.x <= grid_.x && p.y <= grid_.y;
}

// Row by row with the margin counted: on a grid 5 wide a row has 7 slots, so (-1, -1) is slot 0
// and (0, 0) is slot 8. The cell must pass InMargin first.
int BoardModel::Slot(Position p) const {
    return (p.y + 1) * (grid_.x + 2) + (p.x + 1);
}

int BoardModel::RollAt(Position cell) const {
    return InMargin(cell) ? rollAt_[Slot(cell)] : -1;
}

bool BoardModel::IsObstacleOrPipe(Position cell) const {
    return InMargin(cell) && solid_[Slot(cell)];
}

bool BoardModel::Occupied(Position p) const {
    return RollAt(p) >= 0 || IsObstacleOrPipe(p);
}

int BoardModel::FirstEmptyContainer() const {
    for (size_t i = 0; i < containers_.size(); ++i)
        if (containers_[i] < 0) return static_cast<int>(i);
    return -1;
}

int BoardModel::EmptyContainers() const {
    return static_cast<int>(std::count(containers_.begin(), containers_.end(), -1));
}

// Counts a roll until its container is freed. Colours still waiting in a pipe are not included.
int BoardModel::LiveRolls() const {
    return static_cast<int>(
        std::count_if(rolls_.begin(), rolls_.end(), [](const Roll& r) { return !r.gone; }));
}

bool BoardModel::CanTap(int i) const {
    if (outcome_ != Outcome::Playing || i < 0 || i >= static_cast<int>(rolls_.size())) return false;
    const Roll& r = rolls_[i];
    if (!r.onBoard || !r.movable || r.freeze > 0 || r.locked) return false;
    // The partner follows when this roll lands and needs a container of its own.
    if (r.connected && EmptyContainers() < 2) return false;
    return FirstEmptyContainer() >= 0;
}

std::vector<int> BoardModel::TappableRolls() const {
    std::vector<int> out;
    for (size_t i = 0; i < rolls_.size(); ++i)
        if (CanTap(static_cast<int>(i))) out.push_back(static_cast<int>(i));
    return out;
}

bool BoardModel::Tap(int roll) {
    if (!CanTap(roll)) return false;
    // The last run emptied the queue, so the clock can restart without upsetting pending events.
    now_ = 0;
    HandleTap(roll);
    RunUntilQuiet();
    return true;
}

bool BoardModel::TapCell(Position cell) {
    return Tap(RollAt(cell));
}

void BoardModel::Schedule(int delayMs, EventKind kind, int arg) {
    events_.push_back(Event{now_ + delayMs, seq_++, kind, arg});
    // The standard heap puts the greatest element first, so the comparison is reversed to bring
    // out the earliest event. Equal times go by seq, first queued first. RunUntilQuiet must pop
    // with the same ordering.
    std::push_heap(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
        return a.time != b.time ? a.time > b.time : a.seq > b.seq;
    });
}

void BoardModel::RunUntilQuiet() {
    auto later = [](const Event& a, const Event& b) {
        return a.time != b.time ? a.time > b.time : a.seq > b.seq;
    };
    while (!events_.empty()) {
        std::pop_heap(events_.begin(), events_.end(), later);
        Event e = events_.back();
        events_.pop_back();
        now_ = e.time;
        switch (e.kind) {
        case EventKind::Arrive:
            Arrive(e.arg);
            break;
        case EventKind::Unlock:
            rolls_[e.arg].locked = false;
            break;
        case EventKind::TransferEnd:
            TransferEnd(e.arg);
            break;
        case EventKind::MatchPass:
            MatchPass();
            break;
        case EventKind::FailCheck:
            FailCheck();
            break;
        case EventKind::WinCheck:
            WinCheck();
            break;
        }
    }
    // In planning mode Arrive returns before any win check is queued, so the win is settled here.
    if (options_.clearOnArrival && LiveRolls() == 0) outcome_ = Outcome::Won;
}

// The tap itself: the container is taken and the cell freed at once; keys fly and ice
// cracks as the roll starts to move.
bool BoardModel::HandleTap(int i) {
    // Arrive also calls this for a partner, past CanTap, so the conditions are tested again. A
    // partner that is frozen, locked or not yet movable stays on the board.
    Roll& r = rolls_[i];
    if (!r.onBoard || !r.movable || r.freeze > 0 || r.locked) return false;
    if (r.connected && EmptyContainers() < 2) return false;
    int c = FirstEmptyContainer();
    if (c < 0) return false;
    containers_[c] = i;
    r.container = c;
    r.onBoard = false;
    // The cell is empty from now on, but pipes refill it and neighbours open up only when the roll
    // lands, 400 ms later.
    rollAt_[Slot(r.cell)] = -1;
    if (r.key) {
        r.key = false;
        std::vector<int> shut;
        for (size_t j = 0; j < rolls_.size(); ++j)
            if (rolls_[j].locked) shut.push_back(static_cast<int>(j));
        if (!shut.empty()) {
            if (shut.size() > 1) ++ambiguousKeys_;
            int target = options_.keyChoice == KeyChoice::FirstBuilt ? shut.front() : shut.back();
            Schedule(KeyJumpMs, EventKind::Unlock, target);
        }
    }
    // Each accepted tap, a following partner's included, takes one layer off every movable frozen
    // roll: 3, 2, 1, then free. A frozen roll that cannot move yet keeps all its layers.
    for (Roll& other : rolls_)
        if (other.freeze > 0 && other.movable) --other.freeze;
    Schedule(RollJumpMs, EventKind::Arrive, i);
    return true;
}

void BoardModel::Arrive(int i) {
    arrivals_.push_back(i);
    // Pipes go first: a new roll may fill the freed cell again, and its neighbours must then still
    // count it as occupied. Emission can also grow rolls_, so a reference taken before it could
    // dangle.
    EmitFromPipes();
    CheckAllRollsMovable();
    if (rolls_[i].connected) {
        Position s = rolls_[i].partnerStep;
        int partner = RollAt({rolls_[i].cell.x + s.x, rolls_[i].cell.y + s.y});
        if (partner >= 0) {
            // Without the flag the partner needs just one container, and its own landing does not
            // look for a partner in turn.
            rolls_[partner].connected = false;
            HandleTap(partner);
        }
    }
    if (options_.clearOnArrival) {
        containers_[rolls_[i].container] = -1;
        rolls_[i].gone = true;
        return;
    }
    FindKnotsHolder(i);
    Schedule(FailDelayMs, EventKind::FailCheck, 0);
}

void BoardModel::EmitFromPipes() {
    for (Pipe& p : pipes_) {
        // A pipe gives at most one roll per landing and waits while a roll stands on its target.
        if (!p.Emits() || RollAt(p.Target()) >= 0) continue;
        Roll r;
        r.color = p.colors[p.next++];
        r.cell = p.Target();
        r.movable = true;
        rollAt_[Slot(r.cell)] = static_cast<int>(rolls_.size());
        rolls_.push_back(r);
    }
}

// Looks one step away only: a single empty cell inside the grid is enough to unblock. Cells off
// the grid do not count as empty.
bool BoardModel::PathBlocked(Position c) const {
    const Position around[4] = {{c.x + 1, c.y}, {c.x - 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
    for (Position n : around) {
        bool inside = n.x >= 0 && n.y >= 0 && n.x < grid_.x && n.y < grid_.y;
        if (inside && !Occupied(n)) return false;
    }
    return true;
}

// Movability is never taken back, even if the empty neighbour is filled later.
void BoardModel::CheckAllRollsMovable() {
    for (Roll& r : rolls_)
        if (r.onBoard && !r.movable && !PathBlocked(r.cell)) r.movable = true;
}

// Gives the roll every free front holder of its colour, lowest column first, up to three in total.
// A roll with one holder already and three matching fronts takes two and leaves the third.
void BoardModel::FindKnotsHolder(int i) {
    Roll& r = rolls_[i];
    if (r.consumed == HoldersPerRoll) return;
    for (size_t c = 0; c < columns_.size(); ++c) {
        Column& col = columns_[c];
        if (!col.HasFront() || r.consumed >= HoldersPerRoll || col.busy ||
            col.items[col.front].color != r.color)
            continue;
        col.busy = true;
        col.roll = i;
        // Counted when assigned, not when paid, so transfers still running cannot lead to a fourth
        // holder.
        ++r.consumed;
        ++r.paying;
        Schedule(options_.transferMs, EventKind::TransferEnd, static_cast<int>(c));
    }
}

void BoardModel::TransferEnd(int c) {
    Column& col = columns_[c];
    Roll& r = rolls_[col.roll];
    // The container is freed only when the third holder has been assigned and none is still
    // paying. With two paid and no third found, the roll stays and waits.
    if (--r.paying == 0 && r.consumed == HoldersPerRoll && r.container >= 0) {
        containers_[r.container] = -1;
        r.container = -1;
        r.gone = true;
    }
    Schedule(MatchDelayMs, EventKind::MatchPass, 0);
    ++col.front;
    col.busy = false;
    col.roll = -1;
}

void BoardModel::MatchPass() {
    // Goes in container order, so of two rolls of one colour the one in the lower container gets a
    // front holder first.
    for (size_t c = 0; c < containers_.size(); ++c)
        if (containers_[c] >= 0) FindKnotsHolder(containers_[c]);
    Schedule(FailDelayMs, EventKind::FailCheck, 0);
    Schedule(WinDelayMs, EventKind::WinCheck, 0);
}

// A loss needs three things at once: no empty container, no transfer running, and no front holder
// matching a held roll.
void BoardModel::FailCheck() {
    if (outcome_ != Outcome::Playing) return;
    if (FirstEmptyContainer() >= 0) return;
    for (const Column& col : columns_)
        if (col.HasFront() && col.busy) return;
    for (const Column& col : columns_) {
        if (!col.HasFront()) continue;
        // No container is empty here, so each entry is a valid roll index and never -1.
        for (int roll : containers_)
            if (col.items[col.front].color == rolls_[roll].color) return;
    }
    outcome_ = Outcome::Lost;
}

void BoardModel::WinCheck() {
    if (outcome_ == Outcome::Playing && LiveRolls() == 0) outcome_ = Outcome::Won;
}

// Taken when no events are left, so the clock, busy columns and running payments need no part in
// it. Adding 1 turns the -1 of an empty container, or of a roll in none, into 0.
uint64_t BoardModel::Hash() const {
    uint64_t h = 0x243f6a8885a308d3ULL;
    for (const Roll& r : rolls_) {
        uint64_t v = uint64_t(r.onBoard) | uint64_t(r.gone) << 1 | uint64_t(r.movable) << 2 |
                     uint64_t(r.freeze) << 3 | uint64_t(r.key) << 6 | uint64_t(r.locked) << 7 |
                     uint64_t(r.connected) << 8 | uint64_t(r.consumed) << 9 |
                     uint64_t(r.container + 1) << 12;
        h = Mix(h, v);
    }
    for (const Pipe& p : pipes_)
        h = Mix(h, uint64_t(p.next));
    for (const Column& c : columns_)
        h = Mix(h, uint64_t(c.front));
    for (int c : containers_)
        h = Mix(h, uint64_t(c + 1));
    return Mix(h, uint64_t(outcome_));
}

} // namespace tangle::levels
