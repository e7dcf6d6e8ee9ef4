// The level events endpoint over HTTP on both backends: a batch is stored once per player and
// event id; a batch no game sends is refused whole with 400 and its code, nothing of it stored,
// and counted for the operator.
#include <wire/LevelEventRecords.h>

#include "ServerFixture.h"
#include "TestDatabase.h"
#include "server/GameService.h"
#include "server/Server.h"

using Bus::LevelEventsRefusal;
using servertest::ApiAnswer;
using servertest::ApiClient;
using servertest::Backend;
using Json = nlohmann::json;

namespace {

// Runs each test below once per backend, handed in as the test parameter. Its helpers come in two
// kinds: Send goes through HTTP like a game, while Stored and Counts look behind the endpoint, at
// the table and at the service's own counters.
class EventsApi : public servertest::ServerFixture, public ::testing::WithParamInterface<Backend> {
  protected:
    // The skip comes first and returns from SetUp, so the base class sets nothing up when the
    // backend cannot be reached, and the test body does not run.
    void SetUp() override {
        if (!db.Unavailable().empty()) GTEST_SKIP() << db.Unavailable();
        ServerFixture::SetUp();
    }
    tangle::server::DatabaseLocation Database() const override { return db.Location(); }

    // A valid event by default, so that a case can spoil one member and know which one was judged.
    // The time is read from the fixture's clock at the call, which keeps it inside the accepted
    // window.
    Json Event(const std::string& id, const std::string& type = "win", int64_t level = 4) const {
        return Json{{"id", id},      {"type", type}, {"level", level}, {"time", now->load()},
                    {"seconds", 42}, {"moves", 17},  {"tools_used", 1}};
    }
    // Builds the well-formed envelope only. Cases whose envelope itself is wrong post their own
    // text instead.
    ApiAnswer Send(ApiClient& client, const Json& events, int64_t dropped = 0) {
        return client.Post("/api/v1/events", Json{{"events", events}, {"dropped", dropped}});
    }
    // The condition is appended as it stands, so it has to start with a space and WHERE. The count
    // comes back as text, which is why callers compare it with "4" and not 4.
    std::string Stored(const std::string& where = "") const {
        return db.Query("SELECT COUNT(*) FROM level_events" + where);
    }
    // Read straight from the running server's service, not over HTTP. The counts add up over a
    // whole test, so expected values include the requests made earlier in it.
    const tangle::server::LevelEventCounts& Counts() { return server->Service().EventCounts(); }

    // Built with the fixture, before SetUp runs, so SetUp can already ask it whether the backend
    // is available.
    servertest::TestDatabase db{GetParam()};
};

} // namespace

TEST_P(EventsApi, EachEventIsStoredOncePerPlayerAndId) {
    auto alice = NewClient();
    const std::string aliceId = SignIn(*alice, "alice");
    const Json batch = Json::array({Event("a-1", "start"), Event("a-2", "fail"), Event("a-3")});
    // Only this call reports dropped events. The repeat below sends 0, so the counter checked at
    // the end stays at 5.
    ApiAnswer first = Send(*alice, batch, 5);
    ASSERT_EQ(first.Code(), 0) << first.body;
    EXPECT_EQ(first.Data(), (nlohmann::ordered_json{{"stored", 3}, {"duplicates", 0}}));

    // The same batch again (its answer was lost on the way), with one new event.
    Json again = batch;
    // Four events now, three of them known from the first batch: the answer has to say 1 stored
    // and 3 duplicates, and the table grows from 3 rows to 4.
    again.push_back(Event("a-4", "quit"));
    ApiAnswer second = Send(*alice, again);
    ASSERT_EQ(second.Code(), 0) << second.body;
    EXPECT_EQ(second.Data(), (nlohmann::ordered_json{{"stored", 1}, {"duplicates", 3}}));
    EXPECT_EQ(Stored(), "4");
    // Only a-3 kept the default type "win", so exactly one row matches, and only if each of these
    // values went into its own column.
    EXPECT_EQ(Stored(" WHERE player_id = '" + aliceId +
                     "' AND type = 'win' AND level = 4 AND "
                     "seconds = 42 AND moves = 17 AND tools_used = 1"),
              "1");

    // Another player's ids are their own.
    auto bob = NewClient();
    SignIn(*bob, "bob");
    // The id a-1 is already taken by alice, so a key on the event id alone would count this as a
    // duplicate and store 0.
    EXPECT_EQ(Send(*bob, Json::array({Event("a-1", "start")})).Data()["stored"], 1);
    EXPECT_EQ(Send(*bob, Json::array()).Data()["stored"], 0) << "an empty batch is fine";
    EXPECT_EQ(Stored(), "5");
    // Alice's 3 and 1 plus bob's 1 make 5. The empty batch adds nothing to any of the three
    // counters.
    EXPECT_EQ(Counts().StoredEvents(), 5);
    EXPECT_EQ(Counts().Duplicates(), 3);
    EXPECT_EQ(Counts().DroppedOnDevices(), 5);
}

TEST_P(EventsApi, HostileBatchesAreRefusedWholeWithTheirCodeAndNothingIsStored) {
    auto client = NewClient();
    SignIn(*client, "mallory");
    const int64_t window = settings.timestampWindowSeconds;
    // Puts a good event ahead of the changed one. An endpoint that stored events while reading
    // them would leave ok-0 behind, and the row count after each case would show it.
    auto with = [&](auto change) {
        Json e = Event("ok-1");
        change(e);
        return Json{{"events", Json::array({Event("ok-0", "start"), e})}}.dump();
    };
    Json tooMany = Json::array();
    // Each of these events is valid by itself and together they stay well under 64 KiB, so their
    // number is the only reason left for a refusal.
    for (int i = 0; i < 201; ++i)
        tooMany.push_back(Event("m-" + std::to_string(i)));
    // The brackets balance, so this is valid JSON text. It is put together by hand as 200 arrays
    // inside one another in the place of the level.
    std::string deep = R"({"events":[{"id":"d","type":"win","level":)" + std::string(200, '[') +
                       std::string(200, ']') + "}]}";
    // The body is raw text because some cases are not JSON at all. Bodies that use the clock are
    // built here, before the loop, which works because the loop does not move the clock.
    struct Case {
        const char* what;
        std::string body;
        LevelEventsRefusal refusal;
    } cases[] = {
        {"not JSON", R"({"events":[)", LevelEventsRefusal::Unreadable},
        {"an array as the body", "[]", LevelEventsRefusal::Unreadable},
        {"no events", R"({"dropped":0})", LevelEventsRefusal::Unreadable},
        {"events as an object", R"({"events":{"id":"x"}})", LevelEventsRefusal::Unreadable},
        {"an event that is a number", R"({"events":[7]})", LevelEventsRefusal::Unreadable},
        {"a level as text", with([](Json& e) { e["level"] = "4"; }),
         LevelEventsRefusal::Unreadable},
        {"a type that is an object", with([](Json& e) {
             // A lone pair that starts with text becomes the object {"win":true}, not an array.
             e["type"] = Json{{"win", true}};
         }),
         LevelEventsRefusal::Unreadable},
        {"an extra member holding an array", with([](Json& e) { e["extra"] = Json::array({1}); }),
         LevelEventsRefusal::Unreadable},
        {"moves as a fraction", with([](Json& e) { e["moves"] = 2.5; }),
         LevelEventsRefusal::Unreadable},
        {"nested deeper than the wire allows", deep, LevelEventsRefusal::Unreadable},
        {"201 events", Json{{"events", tooMany}}.dump(), LevelEventsRefusal::TooMany},
        {"a body of 65 KiB", with([](Json& e) { e["pad"] = std::string(65 * 1024, 'x'); }),
         LevelEventsRefusal::TooLarge},
        {"an empty id", with([](Json& e) { e["id"] = ""; }), LevelEventsRefusal::BadId},
        {"an id with a quote", with([](Json& e) { e["id"] = "a'b"; }), LevelEventsRefusal::BadId},
        {"an unknown type", with([](Json& e) { e["type"] = "cheat"; }),
         LevelEventsRefusal::UnknownType},
        {"the level after the last", with([](Json& e) { e["level"] = 840; }),
         LevelEventsRefusal::UnknownLevel},
        {"a negative level", with([](Json& e) { e["level"] = -1; }),
         LevelEventsRefusal::UnknownLevel},
        {"negative seconds", with([](Json& e) { e["seconds"] = -1; }),
         LevelEventsRefusal::BadNumber},
        {"a day and a second", with([](Json& e) { e["seconds"] = 86401; }),
         LevelEventsRefusal::BadNumber},
        {"100,001 moves", with([](Json& e) { e["moves"] = 100001; }),
         LevelEventsRefusal::BadNumber},
        {"negative tools", with([](Json& e) { e["tools_used"] = -2; }),
         LevelEventsRefusal::BadNumber},
        {"a time before 2020", with([](Json& e) { e["time"] = 1000; }),
         LevelEventsRefusal::BadNumber},
        {"a negative dropped count", R"({"events":[],"dropped":-1})",
         LevelEventsRefusal::BadNumber},
        {"a second beyond the window", with([&](Json& e) { e["time"] = now->load() + window + 1; }),
         LevelEventsRefusal::FromFuture},
    };
    int64_t refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ApiAnswer answer = client->Post("/api/v1/events", c.body);
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_EQ(answer.Code(), static_cast<int>(c.refusal)) << answer.body;
        EXPECT_TRUE(answer.Message().rfind("event", 0) == 0 &&
                    answer.Message().find(": ") != std::string::npos)
            << "the message begins with the code's name: " << answer.Message();
        EXPECT_EQ(Stored(), "0") << "nothing of a refused batch is stored";
        // Several cases share one refusal, so this only asks that its counter has moved. The
        // running total below is exact and would show a batch counted twice or not at all.
        EXPECT_EQ(Counts().Refused(c.refusal) > 0, true);
        EXPECT_EQ(Counts().RefusedBatches(), ++refused);
    }
    // The edges that are still an event's.
    for (auto change : std::initializer_list<std::function<void(Json&)>>{
             [](Json& e) { e["level"] = 839; }, [&](Json& e) { e["time"] = now->load() + window; },
             [](Json& e) { e["seconds"] = 86400; },
             [](Json& e) { e["extra"] = "plain values are ignored"; }}) {
        // The id follows from the rows stored so far: edge-1 with none, edge-2 with one. A
        // repeated id would be taken as a duplicate, answered with code 0, and add no row.
        Json e = Event("edge-" + std::to_string(std::stoi(Stored()) + 1));
        change(e);
        ApiAnswer answer = Send(*client, Json::array({e}));
        EXPECT_EQ(answer.Code(), 0) << answer.body;
    }
    // Each accepted edge has a refused neighbour above: level 839 and 840, the window and one
    // second more, 86400 and 86401 seconds, a plain extra member and one holding an array.
    EXPECT_EQ(Stored(), "4");
    EXPECT_EQ(Counts().StoredEvents(), 4);
}

TEST_P(EventsApi, TheEndpointTakesOnlySignedRequestsOfASignedInPlayer) {
    auto client = NewClient();
    // One text serves all three requests, so only the credentials differ between them. The last
    // request is accepted, which shows that the body was not what the first two failed on.
    const std::string body = Json{{"events", Json::array({Event("x-1")})}}.dump();
    EXPECT_EQ(client->Post("/api/v1/events", body).status, 401) << "no bearer token";
    SignIn(*client, "alice");
    auto headers = client->SignedHeaders();
    headers["Authorization"] = "Bearer " + client->bearer;
    // Overwrites the signature after the other headers were made, leaving a valid bearer token
    // beside a wrong signature. The 401 can then only come from the signature check.
    headers["X-Sign"] = "0000";
    headers["Content-Type"] = "application/json";
    EXPECT_EQ(client->Raw("POST", "/api/v1/events", body, headers).status, 401) << "bad signature";
    // Has to be checked before the last request, which does store x-1.
    EXPECT_EQ(Stored(), "0");
    EXPECT_EQ(client->Post("/api/v1/events", body).Code(), 0);
}

// The TEST_P bodies above run only through this line, which supplies the backends as their
// parameter.
INSTANTIATE_FOR_EVERY_BACKEND(EventsApi);
