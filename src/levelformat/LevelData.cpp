#include "levelformat/LevelData.h"

#include "levelformat/LevelCheck.h"
#include "levelformat/LevelLimits.h"
#include "levelformat/RecordReader.h"

namespace tangle {

// The keys of each record are its field names. Level texts are large and read at every level
// start, so they are read straight into these records.

template <> struct RecordFields<GridSize> {
    static constexpr auto fields = std::tuple{Key("x", &GridSize::x), Key("y", &GridSize::y)};
};

template <> struct RecordFields<Position> {
    static constexpr auto fields = std::tuple{Key("x", &Position::x), Key("y", &Position::y)};
};

// A block's state and a pipe's attachment share their keys.
template <class Flags> constexpr auto FlagFields() {
    return std::tuple{Key("isHidden", &Flags::isHidden), Key("isFrozen", &Flags::isFrozen),
                      Key("isLocked", &Flags::isLocked), Key("isKey", &Flags::isKey),
                      Key("groupID", &Flags::groupID),   Key("color", &Flags::color)};
}

template <> struct RecordFields<BlockState> {
    static constexpr auto fields = FlagFields<BlockState>();
};

template <> struct RecordFields<AttachmentData> {
    static constexpr auto fields = FlagFields<AttachmentData>();
};

template <> struct RecordFields<BlockData> {
    static constexpr auto fields = std::tuple{
        Key("position", &BlockData::position),
        Key("type", &BlockData::type),
        Key("linkType", &BlockData::linkType),
        Key("state", &BlockData::state),
        Key("targetDirection", &BlockData::targetDirection),
        Key("attachments", &BlockData::attachments, LevelLimits::MaxPipeRolls),
    };
};

template <> struct RecordFields<QueueItem> {
    static constexpr auto fields =
        std::tuple{Key("groupID", &QueueItem::groupID), Key("color", &QueueItem::color),
                   Key("isHidden", &QueueItem::isHidden)};
};

template <> struct RecordFields<BlindQueueColumn> {
    static constexpr auto fields =
        std::tuple{Key("column", &BlindQueueColumn::column, LevelLimits::MaxColumnHolders)};
};

template <> struct RecordFields<LevelData> {
    static constexpr auto fields = std::tuple{
        Key("gridSize", &LevelData::gridSize),
        Key("totalBlock", &LevelData::totalBlock),
        Key("blocks", &LevelData::blocks, LevelLimits::MaxBlocks),
        Key("blindQueues", &LevelData::blindQueues, LevelLimits::MaxColumns),
    };
};

Position BlockData::PipeFacing() const {
    const Position d = targetDirection;
    bool facing = (d.x == 0 && (d.y == 1 || d.y == -1)) || (d.y == 0 && (d.x == 1 || d.x == -1));
    return facing ? d : Position{0, 1};
}

std::optional<LevelData> LevelData::Parse(const std::string& text, std::string* error) {
    ReadLimits limits;
    limits.maxTextBytes = LevelLimits::MaxTextBytes;
    limits.maxDepth = LevelLimits::MaxDepth;
    limits.maxStringBytes = LevelLimits::MaxStringBytes;
    return RecordReader<LevelData, GridSize, Position, BlockState, AttachmentData, BlockData,
                        BlindQueueColumn, QueueItem>::Read(text, error, limits);
}

std::optional<LevelData> LevelData::Load(const std::string& text, std::string* error) {
    auto level = Parse(StripVersionPrefix(text), error);
    if (!level) return std::nullopt;
    std::string fault = CheckLevel(*level);
    if (fault.empty()) return level;
    if (error) *error = std::move(fault);
    return std::nullopt;
}

std::string LevelData::StripVersionPrefix(const std::string& text) {
    const std::string prefix = VersionPrefix;
    if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size());
    return text;
}

} // namespace tangle
