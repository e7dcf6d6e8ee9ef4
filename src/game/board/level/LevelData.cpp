/*
 * Ties each JSON key to the member it fills, and runs the parse on those tables. RecordReader
 * looks a key up in the table of the record it is inside, and the member's type decides which JSON
 * values are accepted. StripVersionPrefix is a separate step that Parse does not take itself, so
 * the caller strips the text first.
 */
#include "game/board/level/LevelData.h"

#include "game/board/level/RecordReader.h"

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
    // A template because the two records are separate types with equal member names: each instance
    // yields pointers into its own type.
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
        Key("attachments", &BlockData::attachments),
    };
};

template <> struct RecordFields<QueueItem> {
    static constexpr auto fields =
        std::tuple{Key("groupID", &QueueItem::groupID), Key("color", &QueueItem::color),
                   Key("isHidden", &QueueItem::isHidden)};
};

template <> struct RecordFields<BlindQueueColumn> {
    static constexpr auto fields = std::tuple{Key("column", &BlindQueueColumn::column)};
};

template <> struct RecordFields<LevelData> {
    static constexpr auto fields = std::tuple{
        Key("gridSize", &LevelData::gridSize),
        Key("totalBlock", &LevelData::totalBlock),
        Key("blocks", &LevelData::blocks),
        Key("blindQueues", &LevelData::blindQueues),
    };
};

std::optional<LevelData> LevelData::Parse(const std::string& text) {
    // The root comes first, then the record types that fields hold. A new record type used in a
    // field has to join this list, or a static_assert in RecordReader stops the build.
    return RecordReader<LevelData, GridSize, Position, BlockState, AttachmentData, BlockData,
                        BlindQueueColumn, QueueItem>::Read(text);
}

std::string LevelData::StripVersionPrefix(const std::string& text) {
    const std::string prefix = VersionPrefix;
    // Compares at most the first prefix.size() characters, so a text shorter than the prefix is
    // unequal and comes back whole.
    if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size());
    return text;
}

} // namespace tangle
