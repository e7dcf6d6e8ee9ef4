// The level file on disk: reading a file into the level format's records (the reader the game
// uses, which names the fault of a bad text), and the compact writer the generator uses. Only
// the records and their reading are shared with the game; the rules are the tools' own, so the
// level tools and the board still check each other.
#pragma once

#include <cstddef>
#include <string>

#include "levelformat/LevelData.h"

namespace tangle::levels {

// The records are the level format's own, the ones the game reads.
using tangle::AttachmentData;
using tangle::BlindQueueColumn;
using tangle::BlockData;
using tangle::BlockState;
using tangle::GridSize;
using tangle::LevelData;
using tangle::Position;
using tangle::QueueItem;

// Parses a level text ("1|" prefix allowed) with the level format's reader: keys matched
// exactly, missing keys keep their defaults and unknown keys are ignored; a value of the wrong
// type is a fault. On failure returns false and sets *error to the fault, e.g.
// `blocks[3].state.color: expected an integer, got "red"`.
bool ParseLevel(const std::string& text, LevelData& out, std::string* error);

// Far above any level or table the tools read (the largest shipped level is 27 KB), low enough
// that a hostile file costs little memory; reads stop there.
inline constexpr std::size_t MaxTextFileBytes = std::size_t(16) << 20;
// The bytes of a file; false when it cannot be read or is longer than MaxTextFileBytes
// (with the reason in *why).
bool ReadTextFile(const std::string& path, std::string& text, std::string* why = nullptr);

// Reads and parses a file; the error names the file.
bool LoadLevelFile(const std::string& path, LevelData& out, std::string* error);

// Compact JSON with every field in declared order.
std::string WriteLevel(const LevelData& level);

bool SaveLevelFile(const std::string& path, const LevelData& level, std::string* error);

// The name of the shipped file for a level index: "level_007.json".
std::string LevelFileName(int index);

} // namespace tangle::levels
