// Hostile input: broken JSON, wrong types, quotes and SQL fragments, huge bodies. Each gets
// a clear error and stores nothing.
#include "NestedJson.h"
#include "ServerFixture.h"
#include "server/store/SqliteStore.h"

using servertest::ServerFixture;
using Json = nlohmann::json;

// Adds a view of the database that does not go through the API, so a test can tell whether a
// refused request left something behind.
class GameApiHostile : public ServerFixture {
  protected:
    // Every row the store holds, as counts: orders, codes' uses, the one player's saves.
    struct Counts {
        // These are totals only. Saves are not among them, which is why a test can store a save
        // and still expect equal counts.
        size_t orders, players;
        bool operator==(const Counts&) const = default;
    };
    // Opens the server's own database file a second time while the server runs, so it sees what
    // was really stored rather than what the API reports.
    Counts Stored() {
        std::string error;
        auto store = tangle::server::SqliteStore::Open(dir / "server.db", &error);
        EXPECT_TRUE(store) << error;
        return Counts{store->Orders().size(), store->Players().size()};
    }
};

TEST_F(GameApiHostile, MalformedBodiesAreRefusedWithTheReason) {
    auto client = NewClient();
    SignIn(*client, "alice");
    // Taken after the sign-in, because that adds alice to the players and would otherwise show up
    // as a difference.
    Counts before = Stored();
    // An empty body and a JSON null are both reported as empty, while an array is valid JSON of
    // the wrong shape. The last body starts with bytes that are not valid UTF-8, which counts as
    // invalid JSON.
    struct Case {
        const char* path;
        std::string body;
        std::string reason; // part of the message
    } cases[] = {
        {"/api/v1/recharge/create", "{\"product_id\": \"coins_pack_1\"", "not valid JSON"},
        {"/api/v1/recharge/create", "", "empty"},
        {"/api/v1/recharge/create", "null", "empty"},
        {"/api/v1/recharge/create", "[1,2]", "object"},
        {"/api/v1/recharge/create", R"({"product_id": 5})", "product_id"},
        {"/api/v1/recharge/create", R"({"PRODUCT_ID": {"a":1}})", "product_id"},
        {"/api/v1/recharge/create", R"({"product_id": ""})", "product_id"},
        {"/api/v1/recharge/submit", R"({"order_no": ["x"], "product_id": "p"})", "order_no"},
        {"/api/v1/gamedata/save", R"({"key": "k", "value": 42})", "value"},
        {"/api/v1/gamedata/save", R"({"key": true, "value": "v"})", "key"},
        {"/api/v1/redeem", R"({"code": null})", "code"},
        {"/api/v1/redeem", R"({"code": 12345})", "code"},
        {"/api/v1/auth/google", R"({"id_token": "x", "accepted_terms": "yes"})", "accepted_terms"},
        {"/api/v1/redeem", "\xff\xfe{}", "not valid JSON"},
    };
    for (const auto& c : cases) {
        auto answer = client->Post(c.path, c.body);
        EXPECT_EQ(answer.status, 400) << c.path << " " << c.body;
        EXPECT_EQ(answer.Code(), 1001) << answer.body;
        // Status and code are the same for these cases, so only the reason text tells whether the
        // right check refused the body.
        EXPECT_NE(answer.Message().find(c.reason), std::string::npos)
            << c.body << " -> " << answer.Message();
    }
    EXPECT_EQ(Stored(), before);
}

TEST_F(GameApiHostile, QuotesAndSqlFragmentsAreOnlyData) {
    auto client = NewClient();
    SignIn(*client, "alice");
    Counts before = Stored();
    // The last fragment holds percent escapes as plain text. It must be decoded once on the way
    // in: a second decoding would turn %27 into a quote and the loaded value would no longer
    // match.
    for (std::string fragment :
         {std::string("'; DROP TABLE orders; --"), std::string("coins_pack_1' OR '1'='1"),
          std::string("\" OR \"\"=\""), std::string("%27%20OR%201=1")}) {
        // Code 3001 rather than 1001 shows that the text passed the body checks and was looked up
        // as a product that is not there.
        EXPECT_EQ(client->Post("/api/v1/recharge/create", Json{{"product_id", fragment}}).Code(),
                  3001)
            << fragment;
        EXPECT_EQ(client->Post("/api/v1/redeem", Json{{"code", fragment}}).Code(), 4001);
        // As a save key it is just a key: stored and read back exactly.
        ASSERT_EQ(
            client->Post("/api/v1/gamedata/save", Json{{"key", fragment}, {"value", fragment}})
                .Code(),
            0);
        // The key goes into a URL here, so it has to be escaped, whereas in the save body the JSON
        // encoding took care of it.
        EXPECT_EQ(client->Get("/api/v1/gamedata/load?key=" + servertest::Escape(fragment))
                      .Data()["value"],
                  fragment);
    }
    EXPECT_EQ(Stored(), before) << "no order was made and no table was harmed";
    // Placing a real order shows that the orders table still works. It comes after the comparison
    // because it adds a row. The order number has 34 characters.
    EXPECT_EQ(CreateOrder(*client, "coins_pack_1").size(), 34u);
}

TEST_F(GameApiHostile, AMegabyteBodyIsRefusedWith413AndTheServerGoesOn) {
    auto client = NewClient();
    SignIn(*client, "alice");
    // The value alone is 1,048,576 bytes, so with the JSON around it the body is a little over one
    // megabyte.
    std::string huge = R"({"key":"k","value":")" + std::string(1024 * 1024, 'x') + R"("})";
    auto answer = client->Post("/api/v1/gamedata/save", huge);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.Code(), 1013);
    EXPECT_NE(answer.Message().find("larger than"), std::string::npos) << answer.body;
    // The same client is used again on purpose: whatever the refusal did to its connection must
    // not stop the next request.
    auto load = client->Get("/api/v1/gamedata/load?key=k");
    ASSERT_EQ(load.status, 200) << "the client reconnects and the server still answers";
    EXPECT_TRUE(load.Data()["value"].is_null()) << "nothing was stored";
}

TEST_F(GameApiHostile, MalformedQueryEscapesAreRefused) {
    auto client = NewClient();
    SignIn(*client, "alice");
    // "zz" is not a pair of hex digits. The escape is refused rather than taken literally, so the
    // player is not answered for a key they did not mean.
    auto answer = client->Get("/api/v1/gamedata/load?key=%zz");
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Code(), 1001);
}

TEST_F(GameApiHostile, DeeplyNestedBodiesAreRefusedBeforeParsingAndTheServerGoesOn) {
    auto client = NewClient();
    SignIn(*client, "alice");
    Counts before = Stored();
    // Deep arrays, deep objects and nesting inside a field are covered. The run of 200000 open
    // brackets is not even valid JSON, yet must get the depth error, so depth is checked first.
    // The bodies stay below 250,000 bytes, so depth and not size is refused. The last one is a
    // single level over the limit.
    const std::string bodies[] = {
        NestedJson(120000, "[", "", "]"),
        NestedJson(40000, R"({"a":)", "1", "}"),
        R"({"code":)" + NestedJson(100000, "[", "", "]") + "}",
        R"({"id_token":"x","nonce":)" + NestedJson(30000, R"({"a":)", "{}", "}") + "}",
        std::string(200000, '['),
        NestedJson(65, "[", "", "]"),
    };
    // The bodies mostly do not fit the endpoint they are sent to. That does not matter, since the
    // depth check comes before the fields are looked at.
    for (const char* path : {"/api/v1/auth/google", "/api/v1/gamedata/save", "/api/v1/redeem",
                             "/api/v1/recharge/create", "/api/v1/recharge/submit"}) {
        for (const auto& body : bodies) {
            auto answer = client->Post(path, body);
            EXPECT_EQ(answer.status, 400) << path << " " << body.substr(0, 30);
            EXPECT_EQ(answer.Code(), 1014) << answer.body.substr(0, 200);
            EXPECT_NE(answer.Message().find("nests deeper than 64 levels"), std::string::npos)
                << answer.Message();
            EXPECT_LT(answer.body.size(), 200u) << "nothing of the body comes back";
        }
    }
    // At the limit the nesting is only a wrong type.
    auto atLimit =
        client->Post("/api/v1/redeem", R"({"code":)" + NestedJson(63, "[", "", "]") + "}");
    // The outer object is one level and the arrays are 63, which makes exactly 64. That passes the
    // depth check, and the body then fails because the code is not a string.
    EXPECT_EQ(atLimit.Code(), 1001) << atLimit.body;
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(client->Post("/api/v1/gamedata/save", Json{{"key", "k"}, {"value", "v"}}).Code(), 0);
}

TEST_F(GameApiHostile, RefusalsNameTheProblemButNeverQuoteTheBody) {
    auto client = NewClient();
    SignIn(*client, "alice");
    // MARKER stands in an unfinished string, a key, an array element, bare text and next to a
    // number too large for a double. These fail at different points in parsing and checking, and
    // parser messages tend to quote the input near the fault.
    const std::string bodies[] = {R"({"product_id": "MARKER)",
                                  R"({"product_id": {"MARKER": 1}})",
                                  R"({"product_id": ["MARKER"]})",
                                  R"({"product_id": "x", MARKER})",
                                  R"(MARKER)",
                                  R"({"product_id": 1e999999, "MARKER": 1})",
                                  R"({"product_id": [)" + std::string(100, '"') + "MARKER]}"};
    for (const auto& body : bodies) {
        auto answer = client->Post("/api/v1/recharge/create", body);
        EXPECT_EQ(answer.status, 400) << body;
        // The whole answer is searched, not just its message, so the marker cannot come back in
        // another field.
        EXPECT_EQ(answer.body.find("MARKER"), std::string::npos) << body << " -> " << answer.body;
    }
}
