// The record mechanism with its parameters: one field list read with exact and with
// case-blind keys, a wrong-typed value refused under either, and a text and its parsed value
// read the same.
#include <gtest/gtest.h>

#include "base/json/RecordReader.h"
#include "base/json/RecordWriter.h"

namespace base::json {
namespace {

struct Inner {
    int n = 0;
    TANGLE_RECORD(Inner, n)
};

// The defaults are telling values: a count of 7 or a name of "none" after a read shows that no key
// reached the field.
struct Sample {
    int count = 7;
    bool flag = false;
    std::string name = "none";
    std::optional<Inner> inner;
    std::vector<Inner> inners;
    TANGLE_RECORD(Sample, count, flag, name, inner, inners)
};

// Rules that differ only in how keys match; a refusal says where and what was wanted.
template <KeyMatch Match> struct TestRules {
    static constexpr KeyMatch keys = Match;
    static constexpr bool nullKeepsValue = false;
    static constexpr bool nullRootRefused = false;
    static constexpr bool integralFloats = false;
    static constexpr bool previewRefused = false;
    // The path and the wanted kind both go into the text, so equal errors mean the same place and
    // the same expectation.
    static Refusal Mismatch(const std::string& path, const Expected& expected, const Got&) {
        std::string error = path + " wants kind " + std::to_string(int(expected.kind));
        return {error, error};
    }
    static Refusal OutOfRange(const std::string& path, const Expected&, const Got&) {
        return {path + " out of range", path + " out of range"};
    }
    template <class M> static std::optional<Refusal> ReadOther(const Json&, M&, const std::string&);
    template <class M> static Json WriteOther(const M&);
};
using Exact = TestRules<KeyMatch::Exact>;
using IgnoreCase = TestRules<KeyMatch::IgnoreCase>;

// The record type is fixed to Sample, so a test names only the rules. An empty result means the
// text was refused.
template <class Rules> std::optional<Sample> Read(const std::string& text, Refusal* why = nullptr) {
    return ReadText<Rules, Sample>(text, why);
}

TEST(RecordReader, TheSameFieldsReadUnderEitherKeyMatch) {
    // Only "name" and "inners" are spelled as the fields are. Under Exact the other keys are
    // unknown and are skipped, not refused.
    const std::string text =
        R"({"COUNT": 1, "Flag": true, "name": "x", "Inner": {"N": 2}, "inners": [{"n": 3}]})";
    auto exact = Read<Exact>(text);
    auto blind = Read<IgnoreCase>(text);
    ASSERT_TRUE(exact);
    ASSERT_TRUE(blind);
    // Exact: only the keys spelled as the fields are.
    EXPECT_EQ(exact->count, 7);
    EXPECT_FALSE(exact->flag);
    EXPECT_EQ(exact->name, "x");
    EXPECT_FALSE(exact->inner);
    ASSERT_EQ(exact->inners.size(), 1u);
    EXPECT_EQ(exact->inners[0].n, 3);
    // Case-blind: every key, nested ones included.
    EXPECT_EQ(blind->count, 1);
    EXPECT_TRUE(blind->flag);
    ASSERT_TRUE(blind->inner);
    EXPECT_EQ(blind->inner->n, 2);
    EXPECT_EQ(blind->inners[0].n, 3);
}

TEST(RecordReader, AWrongTypeIsRefusedUnderEitherKeyMatch) {
    struct Case {
        const char* text;
        const char* path;
    };
    // All keys here are spelled as the fields, so the key match cannot cause a difference. A path
    // names a list element by its index, as in inners[0].n.
    const Case cases[] = {
        {R"({"count": "1"})", "count"},
        {R"({"flag": 0})", "flag"},
        {R"({"name": 5})", "name"},
        {R"({"inner": [1]})", "inner"},
        {R"({"inners": [{"n": true}]})", "inners[0].n"},
        {R"({"count": 1.5})", "count"},
    };
    for (const Case& c : cases) {
        Refusal exact, blind;
        EXPECT_FALSE(Read<Exact>(c.text, &exact)) << c.text;
        EXPECT_FALSE(Read<IgnoreCase>(c.text, &blind)) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The word "wants" also tells a wrong type from an out-of-range number.
        EXPECT_EQ(exact.error.rfind(std::string(c.path) + " wants", 0), 0u) << exact.error;
        EXPECT_EQ(blind.error, exact.error) << c.text;
    }
}

TEST(RecordReader, ATextAndItsParsedValueReadTheSame) {
    // The third count, 3000000000, is above the 32-bit maximum of 2147483647. The test asks only
    // that both ways of reading agree, not what the outcome is.
    const char* texts[] = {
        R"({"count": -4, "name": null, "inner": null, "inners": [{"n": 1}, {"n": 2}]})",
        R"({"extra": {"count": 9, "list": [1, "a", null]}, "count": 3, "inner": {"n": 8}})",
        R"({"count": 3000000000})",
        R"({"inners": [{"n": []}]})",
    };
    for (const char* text : texts) {
        Refusal fromText;
        auto read = Read<IgnoreCase>(text, &fromText);
        Sample walked;
        auto fromValue = ReadValue<IgnoreCase>(Json::parse(text), walked);
        // ReadText returns the record and ReadValue returns the refusal, so success is a value on
        // one side and no value on the other.
        ASSERT_EQ(read.has_value(), !fromValue.has_value()) << text;
        // Accepted samples are compared through the JSON they write, refused ones through their
        // error text.
        if (read)
            EXPECT_EQ(WriteValue<IgnoreCase>(*read), WriteValue<IgnoreCase>(walked)) << text;
        else
            EXPECT_EQ(fromValue->error, fromText.error) << text;
    }
}

} // namespace
} // namespace base::json
