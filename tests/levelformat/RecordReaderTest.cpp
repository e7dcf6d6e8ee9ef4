// The record mechanism as level texts are read (LevelTextRules): each kind of field, nulls,
// repeated and unknown keys, ranges, refusals by path, and the limits.
#include <gtest/gtest.h>

#include "levelformat/LevelData.h"
#include "levelformat/LevelTextRules.h"

#include <limits>

namespace tangle {

using base::json::Key;
using base::json::ReadLimits;

// Small record types with known defaults are filled from short JSON texts, and the tests look at
// which fields changed, which kept their defaults and which texts were refused. Successful reads
// are checked through an optional that is empty on refusal, while the tests of messages and limits
// call ReadLevelText directly to get the reason as well. The last test applies the unknown-key
// rule to a real level through LevelData::Parse.
struct ReaderInner {
    int n = 0;
    bool on = false;
    TANGLE_RECORD(ReaderInner, n, on)
};

struct ReaderSample {
    // The default is not zero, so a test can tell a field that was left alone from one that was
    // reset to zero.
    int count = 7;
    bool flag = false;
    ReaderInner inner;
    std::vector<int> codes;
    std::vector<ReaderInner> inners;
    TANGLE_RECORD(ReaderSample, count, flag, inner, codes, inners)
};

// A list that takes at most three entries.
struct LimitedSample {
    std::vector<int> codes;
    // The field list is written by hand here because the entry limit goes in as the third argument
    // of Key; the records above use TANGLE_RECORD and give no limit.
    static constexpr auto RecordFields() {
        return std::tuple{Key("codes", &LimitedSample::codes, 3)};
    }
};

namespace {

// Drops the reason for a refusal, so tests that check the message must call ReadLevelText with an
// error string instead.
std::optional<ReaderSample> Read(const char* text) {
    return ReadLevelText<ReaderSample>(text);
}

TEST(RecordReader, ReadsEachKindOfField) {
    auto s = Read(R"({"count": -3, "flag": true, "inner": {"n": 4, "on": true},
                      "codes": [2, 4, 8], "inners": [{"n": 1}, {"on": true}]})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, -3);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->inner.n, 4);
    EXPECT_TRUE(s->inner.on);
    EXPECT_EQ(s->codes, (std::vector<int>{2, 4, 8}));
    // The size is asserted before indexing, since reading past the end of a short vector would be
    // undefined. Each entry below sets just one field, so the other one must still hold its
    // default.
    ASSERT_EQ(s->inners.size(), 2u);
    EXPECT_EQ(s->inners[0].n, 1);
    EXPECT_FALSE(s->inners[0].on);
    EXPECT_EQ(s->inners[1].n, 0);
    EXPECT_TRUE(s->inners[1].on);
}

// A null means different things by place. As a field's value it leaves the default, so count stays
// 7. As a list entry it still takes up a position, so [1, null, 3] gives 1, 0, 3 and the later
// entries keep their indexes.
TEST(RecordReader, NullsKeepDefaultsAndAddDefaultElements) {
    auto s = Read(R"({"count": null, "inner": null, "codes": [1, null, 3],
                      "inners": [null, {"n": 2}]})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, 7);
    EXPECT_EQ(s->inner.n, 0);
    EXPECT_EQ(s->codes, (std::vector<int>{1, 0, 3}));
    ASSERT_EQ(s->inners.size(), 2u);
    EXPECT_EQ(s->inners[0].n, 0);
    EXPECT_EQ(s->inners[1].n, 2);
}

// The second inner sets only "on", and n stays 1 because the record is continued rather than
// rebuilt. The second codes list replaces the first, giving {3} and not {1, 2, 3}. A null after a
// filled list empties it, and for a plain number the last value wins.
TEST(RecordReader, RepeatedKeysMergeRecordsAndRestartLists) {
    auto s = Read(R"({"inner": {"n": 1}, "inner": {"on": true}, "codes": [1, 2], "codes": [3],
                      "inners": [{"n": 1}], "inners": null, "count": 1, "count": 2})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->inner.n, 1);
    EXPECT_TRUE(s->inner.on);
    EXPECT_EQ(s->codes, (std::vector<int>{3}));
    EXPECT_TRUE(s->inners.empty());
    EXPECT_EQ(s->count, 2);
}

// Keys match by exact case, so "Count" is unknown and its 5 is dropped. The skipped list holds
// 99999999999, which no int can hold, yet the text is still read: range and type checks apply only
// to values that have a field. The unknown key within inner shows the same rule one level down.
TEST(RecordReader, UnknownKeysAreSkippedWithTheirWholeValue) {
    // Values inside a skipped value never reach a field, not even one read just before.
    auto s = Read(R"({"count": 1, "flag": true, "Count": 5,
                      "extra": {"count": 9, "flag": false, "deep": [[1, false], {"n": 3}]},
                      "list": [4, 1.5, "x", null, 99999999999], "inner": {"m": [true]}})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, 1);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->inner.n, 0);
    EXPECT_FALSE(s->inner.on);
}

TEST(RecordReader, WholeNumbersMustFitAnInt) {
    struct Case {
        const char* text;
        std::optional<int> count;
    };
    // Both ends of the int range are tried together with the first value beyond each.
    // 18446744073709551615 is the largest unsigned 64-bit number and would turn into -1 if it were
    // merely cut to 32 bits. The last case shows that list entries are held to the same range.
    const Case cases[] = {
        {R"({"count": 2147483647})", 2147483647},
        {R"({"count": -2147483648})", std::numeric_limits<int>::min()},
        {R"({"count": 2147483648})", std::nullopt},
        {R"({"count": -2147483649})", std::nullopt},
        {R"({"count": 18446744073709551615})", std::nullopt},
        {R"({"codes": [2147483648]})", std::nullopt},
    };
    for (const Case& c : cases) {
        auto s = Read(c.text);
        ASSERT_EQ(s.has_value(), c.count.has_value()) << c.text;
        // A refused text leaves the optional empty, and dereferencing it would be undefined.
        if (s) {
            EXPECT_EQ(s->count, *c.count) << c.text;
        }
    }
}

// Nothing is converted: 1.0 is refused for an integer although its value is whole, 1 is not taken
// for true, and a quoted number or boolean stays a text. One bad entry deep in a list or record
// refuses the whole text.
TEST(RecordReader, ValuesOfTheWrongTypeRefuseTheText) {
    const char* cases[] = {
        R"([])",
        R"("text")",
        R"({"count": true})",
        R"({"count": 1.0})",
        R"({"count": "1"})",
        R"({"count": {}})",
        R"({"count": []})",
        R"({"flag": 1})",
        R"({"flag": "true"})",
        R"({"inner": 1})",
        R"({"inner": []})",
        R"({"inner": {"n": false}})",
        R"({"codes": {}})",
        R"({"codes": 1})",
        R"({"codes": [true]})",
        R"({"codes": [1.5]})",
        R"({"codes": [[1]]})",
        R"({"codes": [{}]})",
        R"({"inners": [1]})",
        R"({"inners": [[]]})",
        R"({"inners": {}})",
    };
    for (const char* text : cases)
        EXPECT_FALSE(Read(text)) << text;
}

TEST(RecordReader, ARefusalNamesTheValueByItsPathAndSaysWhy) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Paths join keys with dots and count list entries from zero, so codes[2] is the third entry.
    // For the cut-off text the reported position, 12, equals its length: the reader ran out of
    // input after the comma. A text of blanks alone counts as empty.
    const Case cases[] = {
        {R"([1])", "expected an object at the top, got a list"},
        {R"(7)", "expected an object at the top, got 7"},
        {R"({"count": "seven"})", "count: expected an integer, got \"seven\""},
        {R"({"flag": 1})", "flag: expected true or false, got 1"},
        {R"({"inner": {"n": 2.5}})", "inner.n: expected an integer, got 2.5"},
        {R"({"inner": []})", "inner: expected an object, got a list"},
        {R"({"codes": {}})", "codes: expected a list, got an object"},
        {R"({"codes": [1, 2, 4294967296]})", "codes[2]: 4294967296 is outside the 32-bit range"},
        {R"({"inners": [{}, {"on": "yes"}]})", "inners[1].on: expected true or false, got \"yes\""},
        {R"({"inners": [{}, 3]})", "inners[1]: expected an object, got 3"},
        {R"({"count": 1,)", "not valid JSON (at byte 12)"},
        {"  ", "the text is empty"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadLevelText<ReaderSample>(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

TEST(RecordReader, LimitsRefuseTextsPastThemAndCountWhatIsOver) {
    struct Case {
        const char* text;
        ReadLimits limits;
        const char* reason; // empty: read
    };
    // The entry count covers the whole list, not just the first one too many: 1, 2, 3, 4, the
    // object and the null make 6, and the 5 nested in the object is not counted. Size includes
    // trailing blanks, 13 + 6 = 19 bytes. With the root as level one, the fourth bracket opens
    // level five, at offset 9 counted from zero. The string limit applies to keys and to values
    // under unknown keys too.
    const Case cases[] = {
        {R"({"codes": [1, 2, 3]})", {}, ""},
        {R"({"codes": [1, 2, 3, 4, {"x": [5]}, null]})",
         {},
         "codes: 6 entries, more than the limit of 3"},
        {R"({"codes": [1], "codes": [1, 2, 3]})", {}, ""}, // a repeated key starts over
        {R"({"codes": []}      )",
         {.maxTextBytes = 16},
         "the text is 19 bytes, more than the limit of 16"},
        {R"({"a": [[[]]]})", {.maxDepth = 4}, ""}, // the root object counts
        {R"({"a": [[[[]]]]})",
         {.maxDepth = 4},
         "nested deeper than the limit of 4 levels (at byte 9)"},
        {R"({"note": "12345"})", {.maxStringBytes = 5}, ""},
        {R"({"note": "123456"})",
         {.maxStringBytes = 5},
         "a text of 6 bytes, more than the limit of 5"},
        {R"({"long key": 1})",
         {.maxStringBytes = 5},
         "a text of 8 bytes, more than the limit of 5"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto read = ReadLevelText<LimitedSample>(c.text, &error, c.limits);
        // An empty reason marks a text that must be read, and the next check then also requires
        // that a successful read leaves the error string empty.
        EXPECT_EQ(read.has_value(), *c.reason == 0) << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

// The skipped values sit right after fields of the same type: 9 must not replace the totalBlock of
// 2, nor true and 64 the isKey and color read just before them.
TEST(LevelData, NumbersInsideAnUnknownKeyLeaveTheLevelAlone) {
    auto level = LevelData::Parse(R"({"totalBlock": 2, "gridSize": {"x": 3, "y": 4},
        "notes": {"totalBlock": 9, "list": [5, 6]},
        "blocks": [{"state": {"isKey": false, "color": 8, "extra": [true, 64]}}]})");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->totalBlock, 2);
    EXPECT_EQ(level->gridSize.y, 4);
    ASSERT_EQ(level->blocks.size(), 1u);
    EXPECT_FALSE(level->blocks[0].state.isKey);
    EXPECT_EQ(level->blocks[0].state.color, 8);
}

} // namespace
} // namespace tangle
