/*
 * Collects the faults of a level as sentences instead of stopping at the first. ValidateLevel
 * checks the grid size, then each block alone while filling a map from cell to block, then uses
 * that map to check pipes and connected rolls against their neighbours. The queue columns and the
 * colour balance come last. The block kinds come from the same predicates that BoardModel builds
 * its board with.
 */
#include "levels/model/LevelValidator.h"
#include "levels/model/BlockKinds.h"

#include "levels/model/Palette.h"

#include <set>

namespace tangle::levels {
namespace {

std::string Cell(Position p) {
    return '(' + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

bool IsUnitStep(Position d) {
    // Exactly one part must be zero and the other 1 or -1: (0, -1) passes, while (0, 0), (1, 1)
    // and (2, 0) do not.
    return (d.x == 0) != (d.y == 0) && d.x * d.x + d.y * d.y == 1;
}

bool Inside(const LevelData& level, Position p) {
    return p.x >= 0 && p.y >= 0 && p.x < level.gridSize.x && p.y < level.gridSize.y;
}

} // namespace

// A colour gets an entry if it occurs on either side, so holders without a roll show up as a count
// against zero. Blocks count wherever they lie, so a misplaced roll does not also upset the
// balance.
std::map<int, ColorBalance> CountColors(const LevelData& level) {
    std::map<int, ColorBalance> counts;
    for (const BlockData& b : level.blocks) {
        if (IsRoll(b)) ++counts[b.state.color].rolls;
        if (b.IsPipe())
            for (const AttachmentData& a : b.attachments)
                ++counts[a.color].rolls;
    }
    for (const BlindQueueColumn& c : level.blindQueues)
        for (const QueueItem& q : c.column)
            ++counts[q.color].holders;
    return counts;
}

std::vector<std::string> ValidateLevel(const LevelData& level) {
    std::vector<std::string> faults;
    auto fault = [&](std::string s) { faults.push_back(std::move(s)); };

    const GridSize g = level.gridSize;
    if (g.x < 1 || g.y < 1 || g.x > MaxGridSide || g.y > MaxGridSide) {
        fault("grid size " + std::to_string(g.x) + "x" + std::to_string(g.y) +
              " is outside 1x1 to " + std::to_string(MaxGridSide) + "x" +
              std::to_string(MaxGridSide));
        // The only early return: the checks below measure cells against this size.
        return faults;
    }

    std::map<std::pair<int, int>, const BlockData*> at;
    int rolls = 0;
    for (size_t i = 0; i < level.blocks.size(); ++i) {
        const BlockData& b = level.blocks[i];
        if (!b.position) {
            fault("block " + std::to_string(i) + " has no position");
            continue;
        }
        std::string name = "block " + std::to_string(i) + " at " + Cell(*b.position);
        if (!Inside(level, *b.position)) {
            fault(name + " lies outside the grid");
            continue;
        }
        if (b.type != BlockData::PlainType && b.type != LinkedType && b.type != PipeType)
            fault(name + " has type " + std::to_string(b.type) + ", which the game reads as " +
                  (b.state.color != 0 ? "a roll" : "an obstacle") + " (types are 0, 1 and 3)");
        // The first block in a cell keeps it. A later one is reported and still has its own
        // colours checked, but the neighbour checks do not see it.
        auto [it, fresh] = at.emplace(std::make_pair(b.position->x, b.position->y), &b);
        if (!fresh) fault(name + " shares its cell with another block");
        if (IsRoll(b)) {
            ++rolls;
            if (!IsColorCode(b.state.color))
                fault(name + " has unknown colour code " + std::to_string(b.state.color));
        }
        if (b.IsPipe())
            for (const AttachmentData& a : b.attachments)
                if (!IsColorCode(a.color))
                    fault(name + " (a pipe) emits unknown colour code " + std::to_string(a.color));
    }
    // Only rolls placed on the grid count, so a level with nothing but pipes is at fault too.
    if (rolls == 0) fault("the level has no rolls");

    auto pieceAt = [&](Position p) -> const BlockData* {
        auto it = at.find({p.x, p.y});
        return it == at.end() ? nullptr : it->second;
    };

    std::set<std::pair<int, int>> pipeTargets;
    for (const auto& [cell, b] : at) {
        const Position here = *b->position; // only blocks with a cell are in `at`
        std::string name = "block at " + Cell(here);
        if (b->IsPipe()) {
            if (!IsUnitStep(b->targetDirection)) {
                fault("pipe at " + Cell(here) + " faces " + Cell(b->targetDirection) +
                      ", not one of (0, 1), (0, -1), (1, 0), (-1, 0)");
                continue;
            }
            Position t{here.x + b->targetDirection.x, here.y + b->targetDirection.y};
            // An empty target or a roll that is not connected is fine, since the pipe waits until
            // the cell is free. A connected roll there is a fault.
            const BlockData* target = pieceAt(t);
            if (!Inside(level, t))
                fault("pipe at " + Cell(here) + " emits outside the grid");
            else if (target && !IsRoll(*target))
                fault("pipe at " + Cell(here) + " emits onto a pipe or obstacle at " + Cell(t));
            else if (target && IsConnectedRoll(*target))
                fault("pipe at " + Cell(here) + " emits onto a connected roll at " + Cell(t));
            // The set refuses a cell it already holds, so three pipes into one cell give two
            // faults.
            if (!pipeTargets.insert({t.x, t.y}).second)
                fault("two pipes emit into the cell " + Cell(t));
        }
        if (IsConnectedRoll(*b)) {
            Position d = b->targetDirection;
            if (!IsUnitStep(d)) {
                fault("connected roll at " + Cell(here) + " points at " + Cell(d) +
                      ", not at a neighbouring cell");
                continue;
            }
            // Both ends must agree: a roll at (2, 1) pointing (1, 0) needs a connected roll at (3,
            // 1) pointing (-1, 0). Each end is checked by itself, so two rolls that disagree can
            // give two faults.
            const BlockData* partner = pieceAt({here.x + d.x, here.y + d.y});
            if (!partner || !IsConnectedRoll(*partner) ||
                !(partner->targetDirection == Position{-d.x, -d.y}))
                fault("connected roll at " + Cell(here) + " has no partner pointing back at it");
        }
    }

    if (level.blindQueues.empty()) fault("the level has no queue columns");
    for (size_t c = 0; c < level.blindQueues.size(); ++c)
        for (const QueueItem& q : level.blindQueues[c].column)
            if (!IsColorCode(q.color)) {
                fault("column " + std::to_string(c) + " has a holder of unknown colour code " +
                      std::to_string(q.color));
                // One fault per column is enough; the next column is still checked.
                break;
            }

    // Two rolls of a colour need exactly six holders, and both five and seven are faults. Colours
    // are reported in ascending code order.
    for (const auto& [color, n] : CountColors(level))
        if (n.holders != 3 * n.rolls)
            fault("colour " + std::to_string(color) + " has " + std::to_string(n.holders) +
                  " knot holders for " + std::to_string(n.rolls) + " rolls (needs " +
                  std::to_string(3 * n.rolls) + ")");
    return faults;
}

} // namespace tangle::levels
