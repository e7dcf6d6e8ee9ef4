// Builds small levels in code for the level tools' tests: a board, its pieces and columns,
// one call a piece.
#pragma once

#include "levels/model/BlockKinds.h"
#include "levels/model/BoardModel.h"
#include "levels/model/LevelFile.h"

#include <initializer_list>
#include <vector>

namespace tangle::levels::testing {

inline ModelOptions Containers(int n) {
    ModelOptions o;
    o.containers = n;
    return o;
}

class LevelBuilder {
  public:
    LevelBuilder(int width, int height) { level_.gridSize = {width, height}; }

    LevelBuilder& Roll(int x, int y, int color) {
        BlockData b;
        b.position = {x, y};
        b.state.color = color;
        level_.blocks.push_back(b);
        return *this;
    }
    // Flags on the last roll added.
    LevelBuilder& Hidden() { return Last().state.isHidden = true, *this; }
    LevelBuilder& Frozen() { return Last().state.isFrozen = true, *this; }
    LevelBuilder& Locked() { return Last().state.isLocked = true, *this; }
    LevelBuilder& Key() { return Last().state.isKey = true, *this; }
    LevelBuilder& ConnectedTo(int dx, int dy) {
        Last().type = LinkedType;
        Last().targetDirection = {dx, dy};
        return *this;
    }
    LevelBuilder& Obstacle(int x, int y) {
        BlockData b;
        b.position = {x, y};
        level_.blocks.push_back(b);
        return *this;
    }
    LevelBuilder& Pipe(int x, int y, int dx, int dy, std::initializer_list<int> colors) {
        BlockData b;
        b.position = {x, y};
        b.type = PipeType;
        b.targetDirection = {dx, dy};
        for (int c : colors) {
            AttachmentData a;
            a.color = c;
            b.attachments.push_back(a);
        }
        level_.blocks.push_back(b);
        return *this;
    }
    // A queue column, front holder first.
    LevelBuilder& Column(std::initializer_list<int> colors) {
        BlindQueueColumn c;
        for (int color : colors) {
            QueueItem q;
            q.color = color;
            c.column.push_back(q);
        }
        level_.blindQueues.push_back(c);
        return *this;
    }
    LevelData Build() const {
        LevelData l = level_;
        l.totalBlock = static_cast<int>(l.blocks.size());
        return l;
    }

  private:
    BlockData& Last() { return level_.blocks.back(); }
    LevelData level_;
};

// Five rolls in the front row and one column that wants the 8 first: with four containers
// (level indexes 0-3) a player loses only by tapping the other four before the 8, which a
// random player does one game in five.
inline LevelData FirstRollMatters() {
    return LevelBuilder(5, 1)
        .Roll(0, 0, 16)
        .Roll(1, 0, 32)
        .Roll(2, 0, 64)
        .Roll(3, 0, 128)
        .Roll(4, 0, 8)
        .Column({8, 8, 8, 16, 16, 16, 32, 32, 32, 64, 64, 64, 128, 128, 128})
        .Build();
}

} // namespace tangle::levels::testing
