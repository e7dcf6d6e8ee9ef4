// Hostile JSON before and after parsing: nesting refused from the text, and messages that quote
// a bounded start of a value however large or deep it is.
#include <gtest/gtest.h>

#include <wire/ApiEnvelope.h>
#include <wire/JsonLimits.h>
#include <wire/RedeemRecords.h>

#include "NestedJson.h"

using namespace Bus;

namespace {

struct Coded {
    NullableString code;
    TANGLE_RECORD(Coded, code)
};

} // namespace

TEST(JsonLimits, NestingIsMeasuredOnBracketsOutsideStrings) {
    struct Case {
        std::string text;
        int limit;
        bool within;
        size_t at; // where it went too deep
    } cases[] = {
        {"[]", 1, true, 0},
        {"[[]]", 1, false, 1},
        {R"({"a":{"b":[1]}})", 3, true, 0},
        {R"({"a":{"b":[1]}})", 2, false, 10},
        {R"(["[[[[", "{{{{"])", 1, true, 0},
        {R"(["\"[[[", "\\", [[]]])", 2, false, 17},
        {"[][][][]", 1, true, 0},
        {"]]]][[", 1, true, 0}, // not JSON, but no deeper than 1: the parser refuses it
        {"", 0, true, 0},
    };
    for (const auto& c : cases) {
        size_t at = 0;
        EXPECT_EQ(NestsWithin(c.text, c.limit, &at), c.within) << c.text;
        if (!c.within) {
            EXPECT_EQ(at, c.at) << c.text;
        }
    }
}

TEST(JsonLimits, ParsingRefusesTextNestedPastTheLimitWithoutBuildingIt) {
    for (const std::string& text :
         {NestedJson(MaxJsonDepth + 1, "[", "", "]"), NestedJson(200000, "[", "", "]"),
          NestedJson(100000, R"({"a":)", "1", "}"), std::string(300000, '[')}) {
        ParseFailure failure;
        EXPECT_FALSE(ParseJson(text, &failure)) << text.substr(0, 20);
        EXPECT_TRUE(failure.tooDeep);
        EXPECT_EQ(failure.byte, text[0] == '[' ? size_t(MaxJsonDepth) : MaxJsonDepth * 5u);
        EXPECT_NE(failure.message.find("nests deeper than 64 levels"), std::string::npos)
            << failure.message;
    }
    auto deepest =
        ParseJson(NestedJson(MaxJsonDepth, "[", "7", "]"), static_cast<std::string*>(nullptr));
    ASSERT_TRUE(deepest) << "the limit itself is allowed";
    const Json* inner = &*deepest;
    for (int i = 0; i < MaxJsonDepth; ++i)
        inner = &(*inner)[0];
    EXPECT_EQ(*inner, 7);
}

TEST(JsonLimits, RecordsAndAnswersReadDeepValuesSafely) {
    // An any-JSON field keeps a value up to the limit and refuses one past it.
    auto fits = ReadJson<ApiEnvelope<RedeemResponseData>>(
        R"({"code":0,"data":{"reward":)" + NestedJson(MaxJsonDepth - 2, "[", "1", "]") + "}}");
    EXPECT_FALSE(fits.Failed()) << fits.error;
    auto deep = ReadJson<ApiEnvelope<RedeemResponseData>>(R"({"code":0,"data":{"reward":)" +
                                                          NestedJson(50000, "[", "1", "]") + "}}");
    EXPECT_TRUE(deep.Failed());
    EXPECT_NE(deep.error.find("nests deeper"), std::string::npos) << deep.error;
    // A wrong-typed value is quoted by its start only; the reason quotes nothing of it.
    auto wrong = ReadJson<Coded>(R"({"code":)" + NestedJson(60, "[", R"("MARKER")", "]") + "}");
    ASSERT_TRUE(wrong.Failed());
    EXPECT_EQ(wrong.error, "Error converting value " + std::string(40, '[') +
                               "... at 'code': expected a string, found array.");
    EXPECT_EQ(wrong.reason, "'code': expected a string, found array");
    auto secret = ReadJson<Coded>(R"({"code":{"MARKER":1}})");
    EXPECT_EQ(secret.reason.find("MARKER"), std::string::npos) << secret.reason;
    auto broken = ReadJson<Coded>(R"({"code":"MARKER)");
    EXPECT_NE(broken.error.find("parse error"), std::string::npos);
    EXPECT_EQ(broken.reason.find("MARKER"), std::string::npos) << broken.reason;
}

TEST(JsonLimits, PreviewWritesOnlyTheStartOfAValue) {
    // Built in code, a value may be far deeper than any parsed one.
    Json deep = 1;
    for (int i = 0; i < 100000; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    EXPECT_EQ(JsonPreview(deep), std::string(40, '[') + "...");
    Json wide = Json::array();
    for (int i = 0; i < 100000; ++i)
        wide.push_back(i);
    EXPECT_EQ(JsonPreview(wide, 10), "[0,1,2,3,4...");
    EXPECT_EQ(JsonPreview(Json(std::string(1 << 20, 'x')), 5), "\"xxxx...");
    EXPECT_EQ(JsonPreview(Json::parse(R"({"a":[1,"b",null],"c":{}})")),
              R"({"a":[1,"b",null],"c":{}})");
    EXPECT_EQ(JsonPreview(Json(std::string(50, 'k') + "\"")), "\"" + std::string(39, 'k') + "...");
}
