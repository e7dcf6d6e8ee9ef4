// Reading and writing level texts: defaults for missing keys, the "1|" prefix, faults that
// name the bad value, and a writer whose output reads back the same.
#include "levels/model/LevelFile.h"
#include "LevelBuilder.h"
#include "levels/model/BlockKinds.h"

#include <gtest/gtest.h>

namespace tangle::levels {
namespace {

// The text leaves out gridSize.y, the block's type, state and direction, and the queues, and it
// still has to parse. The asserts expect zeros and an empty list in their place. The key
// unknownKey is skipped, not refused, so a level text may carry extra keys.
TEST(LevelFile, MissingKeysTakeTheirDefaults) {
    LevelData l;
    std::string error;
    ASSERT_TRUE(ParseLevel(R"({"gridSize":{"x":3},"blocks":[{"position":{"x":1,"y":2}}],
                               "unknownKey":[1,2]})",
                           l, &error))
        << error;
    EXPECT_EQ(l.gridSize, (GridSize{3, 0}));
    ASSERT_EQ(l.blocks.size(), 1u);
    EXPECT_TRUE(IsObstacle(l.blocks[0])) << "a block without state has colour 0";
    EXPECT_EQ(l.blocks[0].targetDirection, (Position{0, 0}));
    EXPECT_TRUE(l.blindQueues.empty());
}

TEST(LevelFile, ThePrefixIsRemovedOnlyAtTheStart) {
    // The first key holds "1|" inside a string value, so a parser that searched for the prefix
    // anywhere in the text would cut this level in two.
    const std::string good = R"({"note":"1|","gridSize":{"x":2,"y":1}})";
    LevelData plain, prefixed;
    std::string error;
    ASSERT_TRUE(ParseLevel(good, plain, &error)) << "1| further on is left alone: " << error;
    ASSERT_TRUE(ParseLevel("1|" + good, prefixed, &error)) << error;
    // Two levels are compared through their written text, which covers the fields the writer puts
    // out without naming them one by one.
    EXPECT_EQ(WriteLevel(prefixed), WriteLevel(plain));
    EXPECT_EQ(plain.gridSize, (GridSize{2, 1}));
    // Only "1|" is taken as a prefix, so another number in front makes the text invalid. The
    // variable plain is reused as output here because its own checks are done.
    EXPECT_FALSE(ParseLevel("2|" + good, plain, &error));
}

TEST(LevelFile, KeysAreCaseSensitive) {
    LevelData l;
    std::string error;
    // With a capital G the key counts as unknown, so the parse succeeds and the size stays at 0x0.
    // A misspelt key therefore shows up as a default value and not as an error.
    ASSERT_TRUE(ParseLevel(R"({"GridSize":{"x":4,"y":4}})", l, &error));
    EXPECT_EQ(l.gridSize, (GridSize{0, 0}));
}

// Both members are bare pointers, so the text they point to has to live as long as the tests.
// Literals do, and DeepText is a namespace constant for the same reason.
struct BadText {
    const char* text;
    const char* fault; // part of the message
};

class LevelFileFaults : public ::testing::TestWithParam<BadText> {};

TEST_P(LevelFileFaults, NameTheFault) {
    LevelData l;
    std::string error;
    EXPECT_FALSE(ParseLevel(GetParam().text, l, &error));
    // The fault is looked for anywhere in the message, so the parser may put more words around it.
    // The whole message is printed when the search fails.
    EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
}

// Deep enough to overflow the stack of anything that walks it recursively; under a key that
// names no field, so only the depth limit can refuse it.
const std::string DeepText =
    R"({"note":)" + std::string(100000, '[') + std::string(100000, ']') + "}";

// The paths in the messages count list items from 0: in the colour case the first block, {}, is
// valid, so the fault has to name blocks[1]. Types are not converted: 1.5 is no integer and 1 is
// no boolean. The number 4294967296 is 2^32, which would become 0 if it were cut to 32 bits, so it
// has to be refused by range.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFileFaults,
    ::testing::Values(
        BadText{"", "empty"}, BadText{"1|", "no level after the prefix"},
        BadText{"{\"gridSize\":", "not valid JSON"},
        BadText{"[1,2]", "expected an object at the top, got a list"},
        BadText{R"({"gridSize":{"x":"wide"}})", "gridSize.x: expected an integer, got \"wide\""},
        BadText{R"({"blocks":[{},{"state":{"color":1.5}}]})",
                "blocks[1].state.color: expected an integer"},
        BadText{R"({"blocks":[{"state":{"isFrozen":1}}]})",
                "blocks[0].state.isFrozen: expected true or false"},
        BadText{R"({"blindQueues":[{"column":{}}]})", "blindQueues[0].column: expected a list"},
        BadText{R"({"gridSize":{"x":4294967296}})",
                "gridSize.x: 4294967296 is outside the 32-bit range"},
        BadText{R"({"gridSize":[1,2,3]})", "gridSize: expected an object, got a list"},
        BadText{DeepText.c_str(), "nested deeper than the limit of 32 levels"}));

TEST(LevelFile, WrittenLevelsReadBackTheSame) {
    // The flag calls act on the roll added just before them, so their place in the chain matters:
    // Hidden and Key mark the 8, Frozen the second 16. Build sets totalBlock to 5, for three
    // rolls, a pipe and an obstacle; the two colours inside the pipe are not counted.
    LevelData level = testing::LevelBuilder(3, 2)
                          .Roll(0, 1, 8)
                          .Hidden()
                          .Key()
                          .Roll(1, 1, 16)
                          .ConnectedTo(0, -1)
                          .Roll(1, 0, 16)
                          .ConnectedTo(0, 1)
                          .Frozen()
                          .Pipe(2, 0, 0, 1, {8, 32})
                          .Obstacle(0, 0)
                          .Column({8, 16})
                          .Column({32})
                          .Build();
    std::string text = WriteLevel(level);
    LevelData back;
    std::string error;
    ASSERT_TRUE(ParseLevel(text, back, &error)) << error;
    // Equal texts alone would not reveal a field that the writer leaves out both times, so the
    // checks below also look for literal pieces of the output.
    EXPECT_EQ(WriteLevel(back), text);
    // Every field is written, in declared order.
    EXPECT_EQ(text.rfind(R"({"gridSize":{"x":3,"y":2},"totalBlock":5,"blocks":[{"position")", 0),
              0u);
    // This is the state of the first roll. It also shows that flags left at false and a groupID of
    // 0 are written out and not dropped.
    EXPECT_NE(text.find(R"("state":{"isHidden":true,"isFrozen":false,"isLocked":false,)"
                        R"("isKey":true,"groupID":0,"color":8})"),
              std::string::npos);
    EXPECT_NE(text.find(R"("blindQueues":[{"column":[{"groupID":0,"color":8,"isHidden":false})"),
              std::string::npos);
}

TEST(LevelFile, FileNamesArePaddedToThreeDigits) {
    // The number is filled with zeros on the left, so for numbers of up to three digits the order
    // by name is the order by index.
    EXPECT_EQ(LevelFileName(0), "level_000.json");
    EXPECT_EQ(LevelFileName(839), "level_839.json");
}

// Reading /dev/zero yields zero bytes without end, so the loader has to count what it reads and
// stop at MaxTextFileBytes. Without that limit this test would not finish.
TEST(LevelFile, AFileThatNeverEndsIsReadOnlyToTheLimit) {
    LevelData l;
    std::string error;
    EXPECT_FALSE(LoadLevelFile("/dev/zero", l, &error));
    EXPECT_EQ(error, "/dev/zero: the text goes on past the limit of " +
                         std::to_string(MaxTextFileBytes) + " bytes");
}

TEST(LevelFile, AMissingFileIsNamedInTheError) {
    LevelData l;
    std::string error;
    EXPECT_FALSE(LoadLevelFile("/nonexistent/level.json", l, &error));
    // Only the path is required in the message, as the rest may depend on the system.
    EXPECT_NE(error.find("/nonexistent/level.json"), std::string::npos);
}

} // namespace
} // namespace tangle::levels
