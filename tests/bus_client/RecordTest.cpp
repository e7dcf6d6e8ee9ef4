/*
 * Checks how records declared with TANGLE_RECORD are written to and read from JSON, first with two
 * local records that cover the field kinds and then with the real wire records. The field list
 * given to the macro drives both directions: it sets the order of the output and the names that
 * input keys are matched against. A read ends in one of three ways: a value, no value without an
 * error for empty or null text, or a failure with a message. Callers therefore have to look at
 * both the value and the failure.
 */
#include <gtest/gtest.h>

#include <wire/ApiEnvelope.h>
#include <wire/AuthRecords.h>
#include <wire/LegalRecords.h>
#include <wire/RechargeRecords.h>
#include <wire/Record.h>

using namespace Bus;

namespace {

// Serves as a nested record, both as an optional field and as a list element in Sample.
struct Point {
    int32_t x = 0;
    int32_t y = 0;
    TANGLE_RECORD(Point, x, y)
};

// One field of every supported kind, in a deliberately unsorted order.
struct Sample {
    // This default, like those of plain and small, is not empty, so a test can tell a key that was
    // missing from one that was sent as null.
    NullableString zeta = "z";
    int64_t big = 0;
    bool flag = false;
    std::string plain = "p";
    NullableString absent;
    double ratio = 0.5;
    std::optional<Point> where;
    std::vector<Point> path;
    std::optional<std::vector<int32_t>> numbers;
    AnyJson extra;
    int32_t small = 7;
    // The order here is the order of the written keys, so moving a name changes the output.
    TANGLE_RECORD(Sample, zeta, big, flag, plain, absent, ratio, where, path, numbers, extra, small)
};

} // namespace

TEST(Record, WritesEveryFieldCompactInDeclarationOrder) {
    Sample s;
    s.path = {{1, 2}};
    // Absent values are written as null and not left out, so the output has the same keys whatever
    // is set.
    EXPECT_EQ(WriteJson(s), R"({"zeta":"z","big":0,"flag":false,"plain":"p","absent":null,)"
                            R"("ratio":0.5,"where":null,"path":[{"x":1,"y":2}],"numbers":null,)"
                            R"("extra":null,"small":7})");
}

TEST(Record, WritesStringsWithStandardEscapesAndRawNonAscii) {
    Sample s;
    s.zeta = "a\"b\\c\n\t\x01 é ✓ /";
    std::string json = WriteJson(s);
    EXPECT_NE(json.find(R"("zeta":"a\"b\\c\n\t\u0001 é ✓ /")"), std::string::npos) << json;
}

TEST(Record, ReadsKeysWithoutRegardToCaseAndIgnoresUnknownKeys) {
    auto r = ReadJson<Sample>(
        R"({"ZETA":"up","Big":9007199254740993,"FLAG":true,"unknown":{"deep":[1]},"WhErE":{"X":3}})");
    ASSERT_FALSE(r.Failed()) << r.error;
    ASSERT_TRUE(r.value);
    EXPECT_EQ(r.value->zeta, "up");
    // This is 2^53 + 1, which a double cannot hold: a read that went through floating point would
    // give a neighbouring number.
    EXPECT_EQ(r.value->big, 9007199254740993LL);
    EXPECT_TRUE(r.value->flag);
    ASSERT_TRUE(r.value->where);
    EXPECT_EQ(r.value->where->x, 3);
    // The nested object names only x, so y keeps its own default, just as at the top level.
    EXPECT_EQ(r.value->where->y, 0);
}

TEST(Record, MissingKeysKeepDefaultsAndNullClearsStrings) {
    auto r = ReadJson<Sample>(R"({"zeta":null,"plain":null})");
    ASSERT_TRUE(r.value);
    EXPECT_FALSE(r.value->zeta.has_value());
    // A plain string cannot be absent, so null turns it into empty text; like the nullable one, it
    // loses its default. Only missing keys keep theirs.
    EXPECT_EQ(r.value->plain, "");
    EXPECT_EQ(r.value->small, 7);
    EXPECT_EQ(r.value->ratio, 0.5);
}

TEST(Record, EmptyTextAndNullReadAsNothing) {
    for (const char* text : {"", "  \n", "null"}) {
        auto r = ReadJson<Sample>(text);
        EXPECT_FALSE(r.Failed()) << text;
        EXPECT_FALSE(r.value) << text;
    }
}

TEST(Record, WrongTypeFailsTheWholeReadWithAMessage) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Numbers must fit without rounding or wrapping: 4294967296 is 2^32 and would wrap to 0 in 32
    // bits, and 2147483648.0 is one past the largest int32. Nothing is converted between kinds, so
    // 1 is no flag and 5 is no string. The path in the message leads to the innermost bad value,
    // as in 'path[1].y'.
    const Case cases[] = {
        {R"({"small":"ten"})", "'small'"},
        {R"({"small":10.5})", "'small'"},
        {R"({"small":4294967296})", "'small'"},
        {R"({"small":2147483648.0})", "'small'"},
        {R"({"big":1e300})", "'big'"},
        {R"({"flag":1})", "'flag'"},
        {R"({"zeta":5})", "'zeta'"},
        {R"({"path":{"x":1}})", "'path'"},
        {R"({"path":[{"x":1},{"y":"no"}]})", "'path[1].y'"},
        {R"({"numbers":[1,true]})", "'numbers[1]'"},
        {R"({"where":[]})", "'where'"},
        {R"([1,2])", "the root"},
    };
    for (const auto& c : cases) {
        auto r = ReadJson<Sample>(c.json);
        EXPECT_TRUE(r.Failed()) << c.json;
        // No partly filled record is handed out, even when only one field was wrong.
        EXPECT_FALSE(r.value) << c.json;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.json << " -> " << r.error;
    }
}

TEST(Record, MalformedTextFailsWithTheParsersMessage) {
    auto r = ReadJson<Sample>(R"({"zeta":"unterminated)");
    EXPECT_TRUE(r.Failed());
    EXPECT_NE(r.error.find("parse error"), std::string::npos) << r.error;
}

TEST(Record, IntegralFloatsReadAsIntegers) {
    auto r = ReadJson<Sample>(R"({"small":10.0,"big":-3})");
    ASSERT_TRUE(r.value) << r.error;
    EXPECT_EQ(r.value->small, 10);
    EXPECT_EQ(r.value->big, -3);
    // The smallest values of both widths are still accepted, the first one even when written as a
    // float.
    auto edges = ReadJson<Sample>(R"({"small":-2147483648.0,"big":-9223372036854775808})");
    ASSERT_TRUE(edges.value) << edges.error;
    EXPECT_EQ(edges.value->small, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(edges.value->big, std::numeric_limits<int64_t>::min());
}

TEST(Record, AnyJsonKeepsTheValueAsSent) {
    // In the object, b comes before a and z before y, so a reader that sorted keys would fail
    // here.
    const char* values[] = {R"({"b":1,"a":[true,null,"x"],"c":{"z":2,"y":1}})", R"([3,1,2])",
                            R"("text")", "42", "-1.25"};
    for (const char* value : values) {
        auto r = ReadJson<Sample>(std::string(R"({"extra":)") + value + "}");
        ASSERT_TRUE(r.value) << r.error;
        EXPECT_EQ(r.value->extra.value.dump(), value);
        std::string written = WriteJson(*r.value);
        EXPECT_NE(written.find(std::string(R"("extra":)") + value), std::string::npos) << written;
    }
}

TEST(Record, RoundTripsEveryWireRecordShape) {
    LoginLegalBundleResponseData bundle;
    bundle.policy_set_id = "p1";
    LoginLegalDocumentData doc;
    doc.document_type = "terms_of_service";
    LoginLegalBlockData block;
    block.type = "list";
    block.items = std::vector<LoginLegalListItemData>{{"one", std::nullopt}};
    doc.blocks = std::vector<LoginLegalBlockData>{block};
    // The null entry must survive both directions, since dropping it would shift the position of
    // the document after it.
    bundle.documents = std::vector<std::optional<LoginLegalDocumentData>>{std::nullopt, doc};
    std::string text = WriteJson(bundle);
    auto back = ReadJson<LoginLegalBundleResponseData>(text);
    ASSERT_TRUE(back.value) << back.error;
    // Comparing the two texts covers all written fields without an equality operator for the
    // records.
    EXPECT_EQ(WriteJson(*back.value), text);
    ASSERT_EQ(back.value->documents->size(), 2u);
    EXPECT_FALSE((*back.value->documents)[0]);
    // The block never set its level, so this is the default, carried through the text.
    EXPECT_EQ((*back.value->documents)[1]->blocks->at(0).level, 1);
}

TEST(Record, LegalBundleDefaultsAskForConsent) {
    auto r = ReadJson<LoginLegalBundleResponseData>("{}");
    ASSERT_TRUE(r.value);
    // Keys that are missing must read as true, so an answer that leaves them out still asks the
    // player for consent.
    EXPECT_TRUE(r.value->require_checkbox);
    EXPECT_TRUE(r.value->require_reconsent);
    EXPECT_FALSE(r.value->documents);
}

TEST(Record, RequestBodiesWriteAbsentStringsAsNull) {
    GoogleAuthRequest auth{"id", "n", std::nullopt, true};
    EXPECT_EQ(WriteJson(auth),
              R"({"id_token":"id","nonce":"n","display_name":null,"accepted_terms":true})");
    RechargeSubmitRequest submit{"o1", "coins_100", "tok", std::nullopt};
    EXPECT_EQ(
        WriteJson(submit),
        R"({"order_no":"o1","product_id":"coins_100","purchase_token":"tok","order_id":null})");
}

TEST(Record, EnvelopeReadsCodeMessageAndData) {
    auto r = ReadJson<ApiEnvelope<AuthResponseData>>(
        R"({"Code":3,"message":"nope","data":{"token":"t","expires_in":60}})");
    ASSERT_TRUE(r.value) << r.error;
    EXPECT_EQ(r.value->code, 3);
    EXPECT_EQ(r.value->message, "nope");
    ASSERT_TRUE(r.value->data);
    EXPECT_EQ(r.value->data->token, "t");
    EXPECT_EQ(r.value->data->expires_in, 60);

    // An answer without a code reads as code 0 with no data, so a caller has to check the data
    // separately from the code.
    auto empty = ReadJson<ApiEnvelope<AuthResponseData>>(R"({"data":null})");
    ASSERT_TRUE(empty.value);
    EXPECT_EQ(empty.value->code, 0);
    EXPECT_FALSE(empty.value->data);
}

TEST(Record, PaidStatusIgnoresCase) {
    EXPECT_TRUE(IsPaidStatus(NullableString("PAID")));
    EXPECT_TRUE(IsPaidStatus(NullableString("paid")));
    // Only case is ignored; the trailing space is not trimmed, so this is another status.
    EXPECT_FALSE(IsPaidStatus(NullableString("paid ")));
    EXPECT_FALSE(IsPaidStatus(std::nullopt));
}
