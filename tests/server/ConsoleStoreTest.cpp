// What the console reads and writes in the store, on both backends: operators, the audit
// trail, disabling codes, the lists behind the overview and a player's page.
#include <gtest/gtest.h>

#include "TestDatabase.h"

using tangle::server::AuditRecord;
using tangle::server::CodeRecord;
using tangle::server::DayCount;
using tangle::server::LevelEventRecord;
using tangle::server::OperatorRecord;
using tangle::server::RedeemStatus;

namespace {

// Runs each test below on every backend, so both must give the same results and the same order.
class ConsoleStore : public servertest::BackendTest {};

// Seconds in a day; day numbers below are a timestamp divided by this, rounded down.
constexpr int64_t kDay = 86400;

} // namespace

TEST_P(ConsoleStore, OperatorsAreUniqueAndTheAuditKeepsItsOrder) {
    auto store = db.Open();
    EXPECT_TRUE(store->AddOperator({"ada", "scrypt$hash", 10}));
    EXPECT_FALSE(store->AddOperator({"ada", "another", 11}));
    // The refused second add must not have replaced the first hash.
    EXPECT_EQ(store->FindOperator("ada")->passwordHash, "scrypt$hash");
    EXPECT_FALSE(store->FindOperator("ADA")) << "names are matched exactly";
    // The first entry carries the later time, 30 before 20, so sorting by time would show up as a
    // swapped trail.
    store->AddAudit({30, "ada", "sign_in", ""});
    store->AddAudit({20, "ada", "code_created", "X reward {\"coins\":1}"});
    auto trail = store->AuditRecords();
    ASSERT_EQ(trail.size(), 2u);
    EXPECT_EQ(trail[0].action, "sign_in") << "in the order written, whatever the clock said";
    EXPECT_EQ(trail[1].detail, "X reward {\"coins\":1}");
    // The explicit length keeps the zero byte in the name; a plain literal would end at "a" and
    // nothing would throw.
    EXPECT_THROW(store->AddAudit({1, std::string("a\0b", 3), "x", ""}), tangle::server::NulInText);
}

TEST_P(ConsoleStore, ADisabledCodeReadsAsExpiredAndAnEarlierExpiryStays) {
    auto store = db.Open();
    // An expiry of 0 means the code has none; SOON already ends at 500.
    store->AddCode(CodeRecord{"OPEN", "{\"coins\":1}", 0, 0, 0, 1});
    store->AddCode(CodeRecord{"SOON", "{\"coins\":1}", 0, 500, 0, 1});
    EXPECT_TRUE(store->DisableCode("OPEN", 100));
    // True though the expiry won't move: the result says whether the code exists, so only NONE
    // gives false.
    EXPECT_TRUE(store->DisableCode("SOON", 900));
    EXPECT_FALSE(store->DisableCode("NONE", 100));
    // Redeeming at 100, the very second of the expiry, is already too late.
    EXPECT_EQ(store->Redeem("OPEN", "p_1", 100).status, RedeemStatus::Expired);
    auto codes = store->Codes();
    // Disabling sets the expiry where there was none and otherwise keeps the earlier time: OPEN
    // goes from 0 to 100, SOON stays at 500 rather than 900.
    EXPECT_EQ(codes[0].expiresAt, 100);
    EXPECT_EQ(codes[1].expiresAt, 500);
}

TEST_P(ConsoleStore, TheListsBehindTheOverviewAndAPlayersPage) {
    auto store = db.Open();
    bool isNew;
    auto p = store->SignIn("s", "S", true, 1, &isNew);
    store->AddCode(CodeRecord{"A", "{\"coins\":1}", 0, 0, 0, 1});
    store->Redeem("A", p.id, 3 * kDay + 5);
    ASSERT_TRUE(store->AddOrder({"O1", p.id, "coins_pack_1", "created", "", false, 1, 1}));
    store->Grant({"token-1", "O1", p.id, "coins_pack_1", "null", 2 * kDay}, "GPA.1");
    store->SaveGameData(p.id, "save", "{\"level\":3}", 7);
    // Another player's save under the same key, which the query for p.id must leave out.
    store->SaveGameData("p_other", "save", "{}", 7);

    auto redemptions = store->Redemptions();
    ASSERT_EQ(redemptions.size(), 1u);
    EXPECT_EQ(redemptions[0].playerId, p.id);
    EXPECT_EQ(redemptions[0].redeemedAt, 3 * kDay + 5);
    ASSERT_EQ(store->Grants().size(), 1u);
    EXPECT_EQ(store->Grants()[0].orderNo, "O1");
    auto saves = store->PlayerGameData(p.id);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].key, "save");
    EXPECT_EQ(saves[0].data.value, "{\"level\":3}");

    // Both time fields get the same value, so this test doesn't show which of them the days are
    // counted by.
    auto event = [](std::string id, std::string player, int64_t at) {
        return LevelEventRecord{id, player, "start", 0, at, 0, 0, 0, at};
    };
    // Player "a" plays twice on day 1 but counts once, which with "b" makes 2. The last event
    // falls on the first second of day 3. Day 2 has no events and gets no row, so readers must not
    // take the index for the day.
    store->AddLevelEvents({event("1", "a", kDay + 1), event("2", "a", kDay + 2),
                           event("3", "b", kDay + 3), event("4", "a", 3 * kDay)});
    auto active = store->ActivePlayersByDay();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].day, 1);
    EXPECT_EQ(active[0].count, 2);
    EXPECT_EQ(active[1].day, 3);
    EXPECT_EQ(active[1].count, 1);
}

INSTANTIATE_FOR_EVERY_BACKEND(ConsoleStore);
