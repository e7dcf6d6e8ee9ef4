// Level events: the checks an event must pass, the funnel counted from stored events, and the
// store of either backend keeping each event once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "TestDatabase.h"
#include "server/admin/AdminCommands.h"
#include "server/domain/LevelEvents.h"

using tangle::server::BuildLevelFunnel;
using tangle::server::CheckLevelEvent;
using tangle::server::LevelEventGroup;
using tangle::server::LevelEventRecord;
using tangle::server::LevelFunnelCsv;
using tangle::server::LevelFunnelJson;
using tangle::server::NulInText;
using tangle::server::RunAdminCommand;

namespace {

// Given to the checks and the admin command as the current time, so that no result depends on the
// machine's clock.
constexpr int64_t kEventsNow = 1767225600; // 2026-01-01

// Builds an event that passes the checks when its id, type and level do: sent a minute before
// kEventsNow, received at kEventsNow, no tools used. The player is the last parameter here but the
// second field of the record, so the order of the two lists differs.
LevelEventRecord Event(std::string id, std::string type, int64_t level, int64_t seconds = 30,
                       int64_t moves = 12, std::string player = "p_1") {
    return LevelEventRecord{std::move(id),   std::move(player), std::move(type), level,
                            kEventsNow - 60, seconds,           moves,           0,
                            kEventsNow};
}

class LevelEventStore : public servertest::BackendTest {
  protected:
    // The condition is appended to the statement as it stands, so it has to begin with a blank, as
    // in " WHERE ...". The result is text, which is why the tests compare it with "4" and not with
    // 4.
    std::string Count(const std::string& where = "") const {
        return db.Query("SELECT COUNT(*) FROM level_events" + where);
    }
};

} // namespace

TEST(LevelEventCheck, RefusesWhatNoGameSendsWithItsCode) {
    struct Case {
        const char* what;
        LevelEventRecord event;
        const char* code; // "" when the event is fine
    };
    // Starts from a good event and applies one change, so the code expected in a row can come from
    // that change alone. The first row changes nothing and proves that the starting event is fine.
    auto with = [](auto change) {
        LevelEventRecord e = Event("e-1", "win", 5);
        change(e);
        return e;
    };
    // Several rows lie on both sides of a bound: level 839 passes and 840 does not, and a client
    // time 299 seconds ahead passes while 301 is refused.
    const Case cases[] = {
        {"a win", with([](auto&) {}), ""},
        {"every known type", with([](auto& e) { e.type = "revive"; }), ""},
        {"the last level", with([](auto& e) { e.level = 839; }), ""},
        {"a time within the window", with([](auto& e) { e.clientTime = kEventsNow + 299; }), ""},
        {"an unknown type", with([](auto& e) { e.type = "cheat"; }), "unknown_type"},
        {"a type in capitals", with([](auto& e) { e.type = "WIN"; }), "unknown_type"},
        {"an empty id", with([](auto& e) { e.eventId = ""; }), "bad_id"},
        {"a long id", with([](auto& e) { e.eventId = std::string(65, 'a'); }), "bad_id"},
        {"markup in the id", with([](auto& e) { e.eventId = "<b>"; }), "bad_id"},
        {"a level beyond the set", with([](auto& e) { e.level = 840; }), "level_out_of_range"},
        {"a negative level", with([](auto& e) { e.level = -1; }), "level_out_of_range"},
        {"negative seconds", with([](auto& e) { e.seconds = -1; }), "bad_number"},
        {"a day and more", with([](auto& e) { e.seconds = 86401; }), "bad_number"},
        {"a million moves", with([](auto& e) { e.moves = 1000000; }), "bad_number"},
        {"negative tools", with([](auto& e) { e.toolsUsed = -3; }), "bad_number"},
        {"a time in the future", with([](auto& e) { e.clientTime = kEventsNow + 301; }),
         "future_time"},
        {"a time before any game", with([](auto& e) { e.clientTime = 0; }), "bad_number"},
    };
    for (const auto& c : cases) {
        // 840 is the number of levels, so they run from 0 to 839. 300 is how many seconds a
        // client's clock may be ahead of the server's.
        auto problem = CheckLevelEvent(c.event, 840, kEventsNow, 300);
        // An empty result means that the event is fine, and the table writes that as an empty
        // code.
        EXPECT_EQ(problem ? problem->code : "", c.code) << c.what;
        if (problem) {
            EXPECT_FALSE(problem->message.empty()) << c.what;
        }
    }
}

TEST(LevelFunnel, CountsEachTypeAndTakesMediansOverEndedAttempts) {
    // A group is level, type, seconds, moves and how many events share them. {3, "win", 40, 10, 2}
    // stands for two wins of 40 seconds and 10 moves each, and the medians must count it twice.
    std::vector<LevelEventGroup> groups{
        {3, "start", 0, 0, 5},  {3, "win", 40, 10, 2}, {3, "win", 60, 14, 1},
        {3, "fail", 90, 20, 1}, {3, "quit", 5, 1, 1},  {3, "retry", 0, 0, 1},
        {7, "start", 0, 0, 1},  {7, "skip", 0, 0, 1},  {7, "revive", 0, 0, 2},
    };
    auto rows = BuildLevelFunnel(groups);
    ASSERT_EQ(rows.size(), 2u);
    const auto& third = rows[0];
    EXPECT_EQ(third.level, 3);
    EXPECT_EQ(third.starts, 5);
    EXPECT_EQ(third.wins, 3);
    EXPECT_EQ(third.fails, 1);
    EXPECT_EQ(third.quits, 1);
    EXPECT_EQ(third.retries, 1);
    // Three wins out of four ended attempts, the wins and the fail. With the quit counted as an
    // end it would be 0.6.
    EXPECT_DOUBLE_EQ(third.winRate, 0.75);
    // Ended attempts' seconds 40, 40, 60, 90 (the quit's 5 is not one): the middle two's mean.
    EXPECT_DOUBLE_EQ(third.medianSeconds, 50);
    // The moves are 10, 10, 14 and 20, so the median is the mean of 10 and 14.
    EXPECT_DOUBLE_EQ(third.medianMoves, 12);
    // Level 7 has a start, a skip and two revives but no win or fail. Its rate and medians
    // therefore have no value, which the row marks with -1.
    const auto& seventh = rows[1];
    EXPECT_EQ(seventh.skips, 1);
    EXPECT_EQ(seventh.revives, 2);
    EXPECT_EQ(seventh.winRate, -1) << "no attempt ended";
    EXPECT_EQ(seventh.medianSeconds, -1);
    // The -1 must not reach the export: in CSV the three fields are left empty, and in JSON they
    // are null. The rate has four decimals and the medians have one.
    EXPECT_EQ(LevelFunnelCsv(rows),
              "level,starts,wins,fails,retries,skips,revives,quits,win_rate,median_seconds,"
              "median_moves\n"
              "3,5,3,1,1,0,0,1,0.7500,50.0,12.0\n"
              "7,1,0,0,0,1,2,0,,,\n");
    auto json = nlohmann::json::parse(LevelFunnelJson(rows));
    EXPECT_EQ(json[0]["win_rate"], 0.75);
    EXPECT_TRUE(json[1]["median_moves"].is_null());
}

TEST(LevelFunnel, AnOddCountTakesTheMiddleValue) {
    // Wins and fails go into one list of 10, 20 and 99 seconds. The middle is 20, where a mean
    // would give 43.
    auto rows =
        BuildLevelFunnel({{0, "fail", 10, 3, 1}, {0, "fail", 20, 4, 1}, {0, "win", 99, 9, 1}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].medianSeconds, 20);
    EXPECT_DOUBLE_EQ(rows[0].medianMoves, 4);
}

TEST_P(LevelEventStore, StoresEachEventOnceAndAnotherPlayersSameIdApart) {
    auto store = db.Open();
    // The return value is the number of events newly stored, not the size of the batch.
    EXPECT_EQ(store->AddLevelEvents({Event("a", "start", 0), Event("b", "win", 0)}), 2u);
    EXPECT_EQ(store->AddLevelEvents({Event("b", "win", 0), Event("c", "start", 1)}), 1u)
        << "a batch sent again stores only what is new";
    // Same id as the first event but from p_2, so player and id together decide what counts as a
    // repeat.
    EXPECT_EQ(store->AddLevelEvents({Event("a", "start", 0, 30, 12, "p_2")}), 1u)
        << "ids are the sending player's own";
    EXPECT_EQ(store->AddLevelEvents({}), 0u);
    // Two, one, one and none from the four calls above.
    EXPECT_EQ(Count(), "4");
    // Looks the repeated event up by its values, which also checks that each one landed in its own
    // column.
    EXPECT_EQ(Count(" WHERE player_id = 'p_1' AND event_id = 'b' AND type = 'win' AND "
                    "level = 0 AND seconds = 30 AND moves = 12 AND received_at = " +
                    std::to_string(kEventsNow)),
              "1");
}

TEST_P(LevelEventStore, ABatchWithANulStoresNothing) {
    auto store = db.Open();
    // The length has to be given, because a string built from the bare literal would end at the
    // NUL.
    std::string withNul("x\0y", 3);
    // The good event comes first in the batch, so an empty table afterwards shows that nothing
    // before the bad one was kept.
    EXPECT_THROW(store->AddLevelEvents({Event("ok", "start", 0), Event(withNul, "start", 0)}),
                 NulInText);
    EXPECT_EQ(Count(), "0");
}

TEST_P(LevelEventStore, IdsWithQuotesAndCommasAreStoredAsSent) {
    auto store = db.Open();
    // Not ids the checks let through, but the store keeps any text byte-exact.
    const std::string odd = R"(a"b\c,{d})";
    EXPECT_EQ(store->AddLevelEvents({Event(odd, "start", 0)}), 1u);
    EXPECT_EQ(db.Query("SELECT event_id FROM level_events"), odd);
}

TEST_P(LevelEventStore, TheFunnelAndTheExportCountWhatWasStored) {
    auto store = db.Open();
    // Level 2 gets a fail of 80 seconds and a win of 40, which gives a rate of 0.5 and a median of
    // 60. Level 4 has a start and a quit, so no ended attempt.
    store->AddLevelEvents({Event("1", "start", 2), Event("2", "fail", 2, 80, 20),
                           Event("3", "retry", 2), Event("4", "start", 2),
                           Event("5", "win", 2, 40, 10), Event("6", "start", 4),
                           Event("7", "quit", 4, 12, 3)});
    auto funnel = BuildLevelFunnel(store->LevelEventGroups());
    ASSERT_EQ(funnel.size(), 2u);
    EXPECT_EQ(funnel[0].level, 2);
    EXPECT_EQ(funnel[0].starts, 2);
    EXPECT_DOUBLE_EQ(funnel[0].winRate, 0.5);
    EXPECT_DOUBLE_EQ(funnel[0].medianSeconds, 60);
    EXPECT_EQ(funnel[1].quits, 1);

    std::ostringstream out, err;
    ASSERT_EQ(RunAdminCommand({"levels", "export"}, *store, kEventsNow, out, err), 0) << err.str();
    // Without --format the export is CSV, and it must equal what the same groups give when they
    // are formatted directly.
    EXPECT_EQ(out.str(), LevelFunnelCsv(funnel));
    std::ostringstream json;
    ASSERT_EQ(
        RunAdminCommand({"levels", "export", "--format", "json"}, *store, kEventsNow, json, err),
        0);
    EXPECT_EQ(nlohmann::json::parse(json.str()).size(), 2u);
    std::ostringstream none, why;
    // A wrong format is a usage error with exit code 2. The reason goes to the error stream and
    // the output stays empty, so a redirected export would hold no half-written data.
    EXPECT_EQ(
        RunAdminCommand({"levels", "export", "--format", "xml"}, *store, kEventsNow, none, why), 2);
    EXPECT_NE(why.str().find("csv or json"), std::string::npos) << why.str();
    EXPECT_EQ(none.str(), "");
}

// The TEST_P cases above run only through this line, once for each backend.
INSTANTIATE_FOR_EVERY_BACKEND(LevelEventStore);
