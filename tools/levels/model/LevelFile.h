// The level file: the records a level text holds, a strict reader that names the fault of a
// bad file, and the compact writer the generator uses. Independent of the game's own loader,
// so the level tools and the board check each other.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tangle::levels {

struct Position {
    int x = 0;
    int y = 0;
    bool operator==(const Position&) const = default;
};

struct BlockState {
    bool isHidden = false;
    bool isFrozen = false;
    bool isLocked = false;
    bool isKey = false;
    int groupID = 0;
    int color = 0;
};

struct AttachmentData {
    bool isHidden = false;
    bool isFrozen = false;
    bool isKey = false;
    bool isLocked = false;
    int groupID = 0;
    int color = 0;
};

// Block type codes that carry meaning.
constexpr int PipeType = 3;
constexpr int LinkedType = 1;

struct BlockData {
    Position position;
    int type = 0;
    int linkType = 0;
    BlockState state;
    Position targetDirection;
    std::vector<AttachmentData> attachments;

    bool IsPipe() const { return type == PipeType; }
    bool IsRoll() const { return !IsPipe() && state.color != 0; }
    bool IsObstacle() const { return !IsPipe() && state.color == 0; }
    bool IsConnected() const { return IsRoll() && type == LinkedType && linkType == 0; }
    // A key roll's lock flag is ignored.
    bool IsLocked() const { return IsRoll() && state.isLocked && !state.isKey; }
};

struct QueueItem {
    int groupID = 0;
    int color = 0;
    bool isHidden = false;
};

struct BlindQueueColumn {
    std::vector<QueueItem> column;
};

struct LevelData {
    Position gridSize;
    int totalBlock = 0;
    std::vector<BlockData> blocks;
    std::vector<BlindQueueColumn> blindQueues;
};

// Parses a level text ("1|" prefix allowed). Missing keys keep their defaults and unknown
// keys are ignored; a value of the wrong type is a fault. On failure returns false and
// sets *error to the fault, e.g. `blocks[3].state.color: expected an integer, got "red"`.
bool ParseLevel(const std::string& text, LevelData& out, std::string* error);

// Far above any level or table the tools read (the largest shipped level is 27 KB), low enough
// that a hostile file costs little memory; reads stop there.
inline constexpr std::size_t MaxTextFileBytes = std::size_t(16) << 20;
// Nesting of lists and objects in a level text (a level needs 4).
inline constexpr int MaxLevelDepth = 32;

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
