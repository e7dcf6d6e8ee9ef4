/*
 * Keeps the state of one level: what stands on each cell, the rolls, the pipes and which roll
 * holds each container. An accepted tap moves a roll from its cell to a container; its landing
 * lets pipes refill, frees rolls that now have a way out and pulls a connected partner; Release or
 * Discard ends it. Ids are indexes into rolls_ and pipes_, so a gone roll keeps its entry. The
 * cells, containers_ and each roll's onBoard, container and gone fields describe the same facts
 * and have to change together.
 */
#include "game/board/model/BoardModel.h"

#include <algorithm>

namespace tangle {

namespace {
// The order in which a roll looks for a way out.
constexpr Cell Neighbours[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
} // namespace

// ---------------------------------------------------------------- building

void BoardModel::Clear() {
    width_ = height_ = 0;
    cells_.clear();
    outside_.clear();
    rolls_.clear();
    pipes_.clear();
    containers_.clear();
    liveRolls_ = 0;
    moves_ = 0;
}

void BoardModel::SetGrid(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Stored column by column: with height 5, cell (2, 3) is entry 2 * 5 + 3 = 13. Assigning wipes
    // the cells, so the grid is set before anything is placed on it.
    cells_.assign(std::size_t(width_) * std::size_t(height_), CellContent{});
    // Room for one roll per cell. Pipes may bring more, and then rolls_ reallocates, so a
    // reference into it must not be held across AddRoll.
    rolls_.reserve(cells_.size());
}

int BoardModel::AddContainer() {
    containers_.push_back(NoRoll);
    return int(containers_.size()) - 1;
}

void BoardModel::AddObstacle(Cell cell) {
    Make(cell).obstacle = true;
}

PipeId BoardModel::AddPipe(Cell cell, Cell facing, std::vector<int> colors) {
    Make(cell).pipe = true;
    pipes_.push_back({cell, facing, std::move(colors), 0});
    return PipeId(pipes_.size()) - 1;
}

RollId BoardModel::AddRoll(const RollSetup& setup) {
    RollState roll;
    roll.cell = setup.cell;
    roll.colorId = setup.colorId;
    roll.hidden = setup.hidden;
    roll.frozen = setup.frozen;
    // A key roll shows only its key.
    roll.hasKey = setup.hasKey;
    // A setup with both a key and a lock becomes an unlocked key roll, so ClaimLock does not pick
    // it.
    roll.locked = setup.locked && !setup.hasKey;
    roll.connected = setup.connected;
    roll.partnerStep = setup.partnerStep;
    rolls_.push_back(roll);
    RollId id = RollId(rolls_.size()) - 1;
    // Needs the roll in rolls_ already, since Stand reads the cell from there.
    Stand(id);
    ++liveRolls_;
    return id;
}

void BoardModel::MakeMovable(RollId roll) {
    RollState& state = Mutable(roll);
    state.movable = true;
    state.hidden = false; // a hidden roll shows its colour once it can move
}

// ---------------------------------------------------------------- cells

bool BoardModel::InGrid(Cell cell) const {
    return cell.x >= 0 && cell.y >= 0 && cell.x < width_ && cell.y < height_;
}

// Never creates a cell: null means nothing was ever put on that outside cell, and callers treat it
// as unoccupied.
const BoardModel::CellContent* BoardModel::Find(Cell cell) const {
    if (InGrid(cell))
        return &cells_[std::size_t(cell.x) * std::size_t(height_) + std::size_t(cell.y)];
    auto it = outside_.find({cell.x, cell.y});
    return it == outside_.end() ? nullptr : &it->second;
}

BoardModel::CellContent& BoardModel::Make(Cell cell) {
    if (InGrid(cell))
        return cells_[std::size_t(cell.x) * std::size_t(height_) + std::size_t(cell.y)];
    // Adds an empty entry on first use, which is how a cell off the grid comes to hold something.
    return outside_[{cell.x, cell.y}];
}

// A cell names one roll and only counts the others. If rolls 4 and 7 are added to one cell,
// content.roll is 4 and moreRolls is 1.
void BoardModel::Stand(RollId roll) {
    CellContent& content = Make(State(roll).cell);
    if (content.roll == NoRoll)
        content.roll = roll;
    else
        ++content.moreRolls;
}

// With rolls 4 and 7 on a cell: when 7 leaves, only the count drops; when 4 leaves, the
// lowest-numbered roll still there, 7, takes its place. Callers clear onBoard after this call,
// which is why the search has to exclude the leaving roll itself.
void BoardModel::Leave(RollId roll) {
    const Cell cell = State(roll).cell;
    CellContent& content = Make(cell);
    if (content.roll != roll) {
        if (content.moreRolls > 0) --content.moreRolls;
        return;
    }
    content.roll = NoRoll;
    if (content.moreRolls == 0) return;
    --content.moreRolls;
    for (RollId other = 0; other < RollCount(); ++other)
        if (other != roll && State(other).onBoard && State(other).cell == cell) {
            content.roll = other;
            return;
        }
}

bool BoardModel::IsOccupied(Cell cell) const {
    const CellContent* content = Find(cell);
    return content && (content->roll != NoRoll || content->obstacle || content->pipe);
}

// One free neighbour inside the grid is enough, and the edge counts as blocked. A roll outside at
// (-1, 2) can still have a way out through (0, 2).
bool BoardModel::IsPathBlocked(Cell cell) const {
    for (Cell step : Neighbours) {
        Cell next = cell + step;
        if (InGrid(next) && !IsOccupied(next)) return false;
    }
    return true;
}

RollId BoardModel::RollOn(Cell cell) const {
    const CellContent* content = Find(cell);
    return content ? content->roll : NoRoll;
}

bool BoardModel::OnlyPayoutLeft() const {
    if (!AnyRollLeft()) return false;
    for (const RollState& roll : rolls_)
        if (roll.onBoard && !roll.gone) return false;
    return std::none_of(pipes_.begin(), pipes_.end(),
                        [](const PipeState& pipe) { return pipe.Emitting(); });
}

// ---------------------------------------------------------------- containers

int BoardModel::FirstEmptyContainer() const {
    auto it = std::find(containers_.begin(), containers_.end(), NoRoll);
    return it == containers_.end() ? -1 : int(it - containers_.begin());
}

int BoardModel::EmptyContainerCount() const {
    return int(std::count(containers_.begin(), containers_.end(), NoRoll));
}

// A dry run in container order that changes nothing in the model. Suppose HoldersToFill is 3,
// maxHolders is 4, the idle colours are 2, 2, 2, 8, 8, and two rolls need rope: colour 2 with 1
// holder, then colour 8 with none. The first takes 2 and is filled; the second takes min(3, 2, 4 -
// 2) = 2 of the 3 it wants, so the result is 1.
int BoardModel::RollsACollectWouldFill(const std::vector<int>& idleHolderColors,
                                       int maxHolders) const {
    std::map<int, int> idle; // colour → holders of it
    for (int color : idleHolderColors)
        ++idle[color];
    int sent = 0, filled = 0;
    for (RollId id : containers_) {
        if (sent >= maxHolders) break;
        if (!NeedsRope(id)) continue;
        const RollState& roll = State(id);
        int& left = idle[roll.colorId];
        const int wanted = HoldersToFill - roll.holders;
        const int taken = std::min({wanted, left, maxHolders - sent});
        left -= taken;
        sent += taken;
        if (taken == wanted) ++filled;
    }
    return filled;
}

// ---------------------------------------------------------------- taps

TapRefusal BoardModel::Refusal(const RollState& roll) const {
    // The order decides which reason is given when several apply: a frozen roll with no way out
    // answers NotMovable.
    if (!roll.onBoard) return TapRefusal::AlreadyMoved;
    if (!roll.movable) return TapRefusal::NotMovable;
    if (roll.frozen) return TapRefusal::Frozen;
    if (roll.locked) return TapRefusal::Locked;
    if (!tapsAllowed_) return TapRefusal::NotStarted;
    // The partner is tapped later, from Land, and takes a container of its own, so two must be
    // empty now.
    if (roll.connected && EmptyContainerCount() < 2) return TapRefusal::NoRoomForPair;
    if (EveryContainerTaken()) return TapRefusal::NoEmptyContainer;
    return TapRefusal::None;
}

TapDecision BoardModel::Tap(RollId id) {
    TapDecision decision = Decide(id);
    // Counted here and not in Decide, so a partner pulled by Land does not cost a second move.
    if (decision.Accepted()) ++moves_;
    return decision;
}

TapRefusal BoardModel::RefusalOf(RollId id) const {
    return Knows(id) ? Refusal(State(id)) : TapRefusal::UnknownRoll;
}

TapDecision BoardModel::Decide(RollId id) {
    TapDecision decision;
    decision.refusal = RefusalOf(id);
    if (!decision.Accepted()) return decision;

    decision.container = FirstEmptyContainer();
    containers_[std::size_t(decision.container)] = id;
    Leave(id);
    RollState& roll = Mutable(id);
    roll.container = decision.container;
    roll.onBoard = false;
    // The roll keeps its old cell after leaving; Land starts from it to find the partner.
    decision.freedCell = roll.cell;
    if (roll.hasKey) {
        roll.hasKey = false;
        decision.sendsKey = true;
        decision.keyTarget = ClaimLock();
    }
    // Runs for a pulled partner's accepted tap too, so a connected pair can take off two layers,
    // one at the tap and one at the landing.
    decision.thawed = Thaw();
    return decision;
}

// Each key opens one lock: a lock another key is already flying to is not free.
RollId BoardModel::ClaimLock() {
    for (RollId id = 0; id < RollCount(); ++id) {
        RollState& roll = Mutable(id);
        // A claimed lock stays locked, and its roll refuses taps, until OpenLock is called.
        if (roll.locked && !roll.lockClaimed && !roll.gone) {
            roll.lockClaimed = true;
            return id;
        }
    }
    return NoRoll;
}

// Every move takes one layer off every frozen roll that can already move.
std::vector<RollId> BoardModel::Thaw() {
    std::vector<RollId> thawed;
    for (RollId id = 0; id < RollCount(); ++id) {
        RollState& roll = Mutable(id);
        if (!roll.frozen || !roll.movable) continue;
        // With a count of 2, the first accepted move leaves 1 and the roll still frozen; the
        // second reaches 0 and frees it. The roll is listed in thawed both times.
        roll.freezeCount -= 1;
        if (roll.freezeCount <= 0) roll.frozen = false;
        thawed.push_back(id);
    }
    return thawed;
}

void BoardModel::OpenLock(RollId id) {
    if (!Knows(id)) return;
    Mutable(id).locked = false;
    Mutable(id).lockClaimed = false;
}

// ---------------------------------------------------------------- arrivals

ArrivalOutcome BoardModel::Land(RollId id) {
    ArrivalOutcome out;
    if (!Knows(id)) return out;
    Emit(out);
    out.madeMovable = CheckAllMovable();
    // Looked up only after Emit, which may add rolls and so move rolls_ in memory.
    const RollState& roll = State(id);
    if (!roll.connected) return out;
    RollId partner = RollOn(roll.cell + roll.partnerStep);
    if (partner == NoRoll) return out; // it left the board already
    // Cleared before Decide so that the partner needs one empty container, not two, and its own
    // landing pulls nothing in turn.
    Mutable(partner).connected = false;
    out.partner = partner;
    // This tap can be refused, for instance when the partner is frozen; it then stays on the board
    // and partnerTap carries the reason.
    out.partnerTap = Decide(partner);
    return out;
}

// A pipe emits into the cell it faces when no roll stands there; obstacles, pipes and the
// grid's edge in front of it do not stop it.
void BoardModel::Emit(ArrivalOutcome& out) {
    for (PipeId p = 0; p < PipeId(pipes_.size()); ++p) {
        PipeState& pipe = pipes_[std::size_t(p)];
        // When two pipes face the same cell, the lower-numbered one fills it and the other finds a
        // roll there. The waiting pipe keeps its colour for a later landing.
        if (!pipe.Emitting() || RollOn(pipe.Target()) != NoRoll) continue;
        RollSetup setup;
        setup.cell = pipe.Target();
        setup.colorId = pipe.colors[pipe.next++];
        RollId emitted = AddRoll(setup);
        // Made movable without a path check, so CheckAllMovable passes over it and it appears in
        // emissions, not in madeMovable.
        MakeMovable(emitted);
        out.emissions.push_back({p, emitted, setup.cell, setup.colorId});
    }
}

// Becoming movable changes no cell, so the order does not matter and nothing cascades.
std::vector<RollId> BoardModel::CheckAllMovable() {
    std::vector<RollId> made;
    for (RollId id = 0; id < RollCount(); ++id) {
        const RollState& roll = State(id);
        if (roll.onBoard && !roll.movable && !IsPathBlocked(roll.cell)) made.push_back(id);
    }
    for (RollId id : made)
        MakeMovable(id);
    return made;
}

// ---------------------------------------------------------------- rope and leaving

int BoardModel::TakeHolder(RollId id) {
    if (!Knows(id)) return 0;
    // Returns the new count, so the first holder gives 1 if the roll had none.
    return ++Mutable(id).holders;
}

// Returns the index of the container it freed, or -1 when none holds the roll, so a second call
// for the same roll changes nothing.
int BoardModel::Release(RollId id) {
    if (!Knows(id)) return -1;
    auto it = std::find(containers_.begin(), containers_.end(), id);
    if (it == containers_.end()) return -1;
    *it = NoRoll;
    RollState& roll = Mutable(id);
    roll.container = -1;
    // The gone flag is tested before it is set, so a roll lowers liveRolls_ only once.
    if (!roll.gone) --liveRolls_;
    roll.gone = true;
    return int(it - containers_.begin());
}

// Removes a roll from its cell or its container without the checks of a tap.
void BoardModel::Discard(RollId id) {
    if (!Knows(id) || State(id).gone) return;
    RollState& roll = Mutable(id);
    // A roll in a container has already given up its cell; leaving again could lower moreRolls on
    // account of another roll standing there.
    if (roll.onBoard) Leave(id);
    roll.onBoard = false;
    if (roll.container >= 0) containers_[std::size_t(roll.container)] = NoRoll;
    roll.container = -1;
    roll.gone = true;
    --liveRolls_;
}

} // namespace tangle
