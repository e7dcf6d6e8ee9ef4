// LevelData: the records of one level text (board size, blocks, queue columns) and the reader
// that turns the text into them. The key of each field is its name, matched exactly; unknown
// keys are ignored and missing ones keep the defaults below, so a text that parses always
// yields complete records. A list field names the most entries a level may hold.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/json/RecordFields.h"
#include "levelformat/LevelLimits.h"

namespace tangle {

struct GridSize {
    int x = 0; // cells across, left to right
    int y = 0; // rows from the back wall to the open front row
    bool operator==(const GridSize&) const = default;
    TANGLE_RECORD(GridSize, x, y)
};

struct Position {
    int x = 0;
    int y = 0;
    bool operator==(const Position&) const = default;
    TANGLE_RECORD(Position, x, y)
};

struct BlockState {
    bool isHidden = false;
    bool isFrozen = false;
    bool isLocked = false;
    bool isKey = false;
    int groupID = 0;
    int color = 0; // colour code; 0 makes the cell an obstacle
    TANGLE_RECORD(BlockState, isHidden, isFrozen, isLocked, isKey, groupID, color)
};

struct AttachmentData {
    bool isHidden = false;
    bool isFrozen = false;
    bool isKey = false;
    bool isLocked = false;
    int groupID = 0;
    int color = 0;
    TANGLE_RECORD(AttachmentData, isHidden, isFrozen, isKey, isLocked, groupID, color)
};

struct BlockData {
    static constexpr int PlainType = 0;
    static constexpr int LinkableType = 1;
    static constexpr int PipeType = 3;

    // None when the text gives no position (absent or null): the game skips such a block.
    std::optional<Position> position;
    int type = 0;
    int linkType = 0;
    BlockState state;
    Position targetDirection;
    std::vector<AttachmentData> attachments;

    bool IsPipe() const { return type == PipeType; }
    // One end of a connected pair.
    bool IsConnected() const { return type == LinkableType && linkType == 0; }
    // The step a pipe emits along: its direction when that is one of the four facings, else
    // the default facing (0, 1).
    Position PipeFacing() const;

    static constexpr auto RecordFields() {
        using base::json::Key;
        return std::tuple{Key("position", &BlockData::position),
                          Key("type", &BlockData::type),
                          Key("linkType", &BlockData::linkType),
                          Key("state", &BlockData::state),
                          Key("targetDirection", &BlockData::targetDirection),
                          Key("attachments", &BlockData::attachments, LevelLimits::MaxPipeRolls)};
    }
};

struct QueueItem {
    int groupID = 0;
    int color = 0;
    bool isHidden = false;
    TANGLE_RECORD(QueueItem, groupID, color, isHidden)
};

struct BlindQueueColumn {
    std::vector<QueueItem> column; // front first

    static constexpr auto RecordFields() {
        return std::tuple{
            base::json::Key("column", &BlindQueueColumn::column, LevelLimits::MaxColumnHolders)};
    }
};

struct LevelData {
    GridSize gridSize;
    int totalBlock = 0;
    std::vector<BlockData> blocks;
    std::vector<BlindQueueColumn> blindQueues; // entry 0 is the leftmost column

    // The prefix some level texts carry before their JSON.
    static constexpr const char* VersionPrefix = "1|";

    // Reads a level text (without the prefix). Nothing, with the reason in *error, when the
    // text is not JSON, not an object, holds a value of the wrong type for a field, or goes
    // past a limit of LevelLimits (size, nesting, text length, list lengths).
    static std::optional<LevelData> Parse(const std::string& json, std::string* error = nullptr);
    // Reads a level text (the prefix allowed) and checks that it can be played at all
    // (CheckLevel). Nothing, with the reason in *error, otherwise.
    static std::optional<LevelData> Load(const std::string& text, std::string* error = nullptr);
    // The text with a leading "1|" removed.
    static std::string StripVersionPrefix(const std::string& text);

    static constexpr auto RecordFields() {
        using base::json::Key;
        return std::tuple{Key("gridSize", &LevelData::gridSize),
                          Key("totalBlock", &LevelData::totalBlock),
                          Key("blocks", &LevelData::blocks, LevelLimits::MaxBlocks),
                          Key("blindQueues", &LevelData::blindQueues, LevelLimits::MaxColumns)};
    }
};

} // namespace tangle
