// What a block of a level file is under the tools' own reading of the rules: a roll, an
// obstacle or a pipe, and which rolls are connected or locked. Written apart from the game's
// board code (only the records are shared), so the tools and the board check each other.
#pragma once

#include "levelformat/LevelData.h"

namespace tangle::levels {

// Block type codes that carry meaning.
inline constexpr int PipeType = BlockData::PipeType;
inline constexpr int LinkedType = BlockData::LinkableType;

inline bool IsRoll(const BlockData& b) {
    return !b.IsPipe() && b.state.color != 0;
}
inline bool IsObstacle(const BlockData& b) {
    return !b.IsPipe() && b.state.color == 0;
}
// One end of a connected pair: a roll of the linked type whose link type is 0.
inline bool IsConnectedRoll(const BlockData& b) {
    return IsRoll(b) && b.type == LinkedType && b.linkType == 0;
}
// A key roll's lock flag is ignored.
inline bool IsLockedRoll(const BlockData& b) {
    return IsRoll(b) && b.state.isLocked && !b.state.isKey;
}

} // namespace tangle::levels
