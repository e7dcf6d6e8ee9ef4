// LevelLimits: the most a level text may declare. The largest shipped level is a 9 x 9 board
// of 27 KB with 81 blocks, 6 queue columns of at most 65 holders and pipes of at most 5 rolls;
// each limit is well above that, and low enough that a hostile text can make the game build
// nothing larger than a few thousand objects.
#pragma once

#include <cstddef>

namespace tangle::LevelLimits {

inline constexpr std::size_t MaxTextBytes = 1 << 20;
inline constexpr int MaxDepth = 32;                 // nesting of objects and lists
inline constexpr std::size_t MaxStringBytes = 1024; // keys and the texts of unknown keys
inline constexpr int MaxGridSide = 64;
inline constexpr std::size_t MaxBlocks = std::size_t(MaxGridSide) * MaxGridSide;
inline constexpr std::size_t MaxPipeRolls = 256; // attachments of one pipe
inline constexpr std::size_t MaxColumns = 32;
inline constexpr std::size_t MaxColumnHolders = 4096;

} // namespace tangle::LevelLimits
