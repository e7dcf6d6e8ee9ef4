/*
 * Pins down how LevelData turns level JSON into records and which texts it refuses. Parse returns
 * a result that tests false on refusal, so the tests that read fields assert it first. Leniency
 * covers keys, not values: missing and unknown keys are accepted, while a value of the wrong type
 * rejects the whole text. StripVersionPrefix is tested apart from Parse.
 */
#include <gtest/gtest.h>

#include "levelformat/LevelData.h"

namespace tangle {
namespace {

TEST(LevelData, ReadsEveryRecordOfALevelText) {
    auto level = LevelData::Parse(R"({
        "gridSize": {"x": 5, "y": 4}, "totalBlock": 2,
        "blocks": [
            {"position": {"x": 2, "y": 3}, "type": 3, "linkType": 0,
             "state": {"isHidden": true, "isFrozen": true, "isLocked": true, "isKey": true,
                       "groupID": 9, "color": 16},
             "targetDirection": {"x": -1, "y": 0},
             "attachments": [{"color": 8, "isHidden": true}, {"color": 32}]}],
        "blindQueues": [{"column": [{"groupID": 1, "color": 4, "isHidden": true}]}, {"column": []}]
    })");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->gridSize.x, 5);
    EXPECT_EQ(level->gridSize.y, 4);
    EXPECT_EQ(level->totalBlock, 2);
    // Fatal on failure, because blocks[0] below would read past the end of an empty vector.
    ASSERT_EQ(level->blocks.size(), 1u);
    const BlockData& b = level->blocks[0];
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(b.position, (Position{2, 3}));
    EXPECT_TRUE(b.IsPipe());
    EXPECT_TRUE(b.state.isHidden && b.state.isFrozen && b.state.isLocked && b.state.isKey);
    EXPECT_EQ(b.state.groupID, 9);
    EXPECT_EQ(b.state.color, 16);
    EXPECT_EQ(b.targetDirection.x, -1);
    ASSERT_EQ(b.attachments.size(), 2u);
    EXPECT_EQ(b.attachments[0].color, 8);
    EXPECT_TRUE(b.attachments[0].isHidden);
    EXPECT_EQ(b.attachments[1].color, 32);
    ASSERT_EQ(level->blindQueues.size(), 2u);
    ASSERT_EQ(level->blindQueues[0].column.size(), 1u);
    EXPECT_EQ(level->blindQueues[0].column[0].color, 4);
    EXPECT_TRUE(level->blindQueues[0].column[0].isHidden);
    // An empty column still counts as a queue, so the list above has two entries.
    EXPECT_TRUE(level->blindQueues[1].column.empty());
}

TEST(LevelData, MissingKeysTakeDefaultsAndUnknownKeysAreIgnored) {
    auto level = LevelData::Parse(
        R"({"blocks": [{"position": {"x": 1}, "type": 1, "comment": "x"}], "extra": [1, 2]})");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->gridSize.x, 0);
    EXPECT_TRUE(level->blindQueues.empty());
    ASSERT_EQ(level->blocks.size(), 1u);
    const BlockData& b = level->blocks[0];
    EXPECT_EQ(b.position, (Position{1, 0}));
    EXPECT_EQ(b.state.color, 0); // no state: an obstacle
    EXPECT_EQ(b.targetDirection.x, 0);
    EXPECT_EQ(b.targetDirection.y, 0);
    EXPECT_TRUE(b.IsConnected()); // type 1 with the default linkType 0
    EXPECT_TRUE(b.attachments.empty());
}

// A block without a position is read as one, so that the game can skip it by name.
TEST(LevelData, ABlockWithoutAPositionIsReadWithoutOne) {
    // An absent key and an explicit null both mean no position, whereas {"x": 1} in the test above
    // gives (1, 0).
    for (const char* block : {R"({"type": 0})", R"({"position": null, "type": 0})"}) {
        auto level = LevelData::Parse(std::string(R"({"blocks": [)") + block + "]}");
        ASSERT_TRUE(level) << block;
        ASSERT_EQ(level->blocks.size(), 1u);
        EXPECT_FALSE(level->blocks[0].position) << block;
    }
}

// GridSize and X count as unknown keys, so x keeps its default 0; matching without regard to case
// would give 3 or 4.
TEST(LevelData, KeysAreCaseSensitive) {
    auto level = LevelData::Parse(R"({"GridSize": {"x": 3, "y": 3}, "gridSize": {"X": 4}})");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->gridSize.x, 0);
}

// One bad value anywhere refuses the whole level. 1 is no bool, 1.5 is no integer, and 4294967296
// is 2^32, which would turn into 0 if cut to 32 bits.
TEST(LevelData, TextsThatAreNoLevelYieldNothing) {
    const char* cases[] = {
        "",
        "{",
        "[]",
        "42",
        "null",
        R"({"gridSize": {"x": "two", "y": 2}})",
        R"({"gridSize": [1, 2]})",
        R"({"blocks": {"position": {}}})",
        R"({"blocks": [{"state": {"isHidden": 1}}]})",
        R"({"blocks": [{"position": {"x": 4294967296}}]})",
        R"({"gridSize": {"x": 1.5}})",
    };
    for (const char* text : cases)
        EXPECT_FALSE(LevelData::Parse(text)) << text;
}

// The pair 1| goes only at index 0. A space before it, another digit, or the same pair inside a
// JSON string leaves the text as it was.
TEST(LevelData, OnlyALeadingVersionPrefixIsRemoved) {
    EXPECT_EQ(LevelData::StripVersionPrefix("1|{}"), "{}");
    EXPECT_EQ(LevelData::StripVersionPrefix("1|"), "");
    EXPECT_EQ(LevelData::StripVersionPrefix(R"({"a": "1|"})"), R"({"a": "1|"})");
    EXPECT_EQ(LevelData::StripVersionPrefix(" 1|{}"), " 1|{}");
    EXPECT_EQ(LevelData::StripVersionPrefix("2|{}"), "2|{}");
}

} // namespace
} // namespace tangle
