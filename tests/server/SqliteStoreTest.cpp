// The SQLite store directly: token expiry, grants, schema versions, two stores on one file.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <thread>

#include "TempDir.h"
#include "server/Server.h"
#include "server/store/SqliteStore.h"

using tangle::server::GrantStatus;
using tangle::server::SqliteStore;

namespace {

// Opens SQLite stores on files in a temporary directory and checks what they return, using a
// second raw sqlite3 connection where a test must look at rows or change the file behind the
// store's back. Times are plain integers passed in by the tests, so expiry needs no waiting. The
// opening helper reports a failure without stopping the test, and its caller then holds a null
// pointer. Listen address parsing is checked separately and touches no database.
std::unique_ptr<SqliteStore> OpenStore(const std::filesystem::path& file) {
    std::string error;
    auto store = SqliteStore::Open(file, &error);
    EXPECT_TRUE(store) << error;
    return store;
}

} // namespace

TEST(SqliteStore, TokensExpireAndExpiredOnesAreForgottenAtTheNextSignIn) {
    servertest::TempDir dir;
    auto store = OpenStore(dir.path / "db");
    bool isNew;
    auto alice = store->SignIn("a", "A", false, 100, &isNew);
    auto bob = store->SignIn("b", "B", false, 100, &isNew);
    store->AddToken("alice-old", alice.id, 200, 100);
    store->AddToken("bob-old", bob.id, 200, 100);
    EXPECT_EQ(store->TokenPlayer("alice-old", 199), alice.id);
    // The expiry time is exclusive: a token that expires at 200 is valid at 199 and refused at
    // 200.
    EXPECT_FALSE(store->TokenPlayer("alice-old", 200));
    // Adding a token at time 300 also deletes this player's tokens that expired by then, here the
    // one from 200. Bob's equally old token stays until he gets a new one.
    store->AddToken("alice-new", alice.id, 900, 300);
    EXPECT_EQ(store->TokenPlayer("alice-new", 300), alice.id);

    // The store gives the same empty answer for an expired token and a deleted one, so only the
    // table can tell them apart.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path / "db").c_str(), &raw), SQLITE_OK);
    // COUNT(*) yields exactly one row, so a single step is enough. The value is read before the
    // statement is finalised, and the statement must be finalised before the connection can close.
    auto count = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
        sqlite3_step(stmt);
        int n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    };
    EXPECT_EQ(count("SELECT COUNT(*) FROM tokens WHERE token_hash = 'alice-old'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tokens WHERE token_hash = 'bob-old'"), 1)
        << "another player's tokens are theirs to lose";
    sqlite3_close(raw);
}

TEST(SqliteStore, AGrantIsRecordedOncePerTokenAndPerOrder) {
    servertest::TempDir dir;
    auto store = OpenStore(dir.path / "db");
    bool isNew;
    auto p = store->SignIn("a", "A", true, 1, &isNew);
    ASSERT_TRUE(store->AddOrder({"O1", p.id, "coins_pack_1", "created", "", false, 1, 1}));
    EXPECT_FALSE(store->AddOrder({"O1", p.id, "coins_pack_2", "created", "", false, 1, 1}));
    auto first = store->Grant({"T1", "O1", p.id, "coins_pack_1", "null", 5}, "GPA.1");
    EXPECT_EQ(first.status, GrantStatus::Granted);
    EXPECT_TRUE(first.firstForPlayer);
    EXPECT_EQ(store->FindOrder("O1")->status, "paid");
    EXPECT_EQ(store->FindOrder("O1")->storeOrderId, "GPA.1");
    // A repeat with the same token returns the stored grant, so its time is 5 and not the 9 passed
    // here.
    auto again = store->Grant({"T1", "O1", p.id, "coins_pack_1", "null", 9}, "GPA.1");
    EXPECT_EQ(again.status, GrantStatus::AlreadyGranted);
    EXPECT_EQ(again.grant.grantedAt, 5);
    // A new token for an order already paid is refused; the answer carries the grant that paid it,
    // and T2 leaves no row.
    auto other = store->Grant({"T2", "O1", p.id, "coins_pack_1", "null", 9}, "GPA.2");
    EXPECT_EQ(other.status, GrantStatus::OrderPaid);
    EXPECT_EQ(other.grant.purchaseToken, "T1");
    EXPECT_FALSE(store->FindGrantByToken("T2"));
}

TEST(SqliteStore, TwoStoresOnOneFileSeeEachOthersWrites) {
    servertest::TempDir dir;
    auto server = OpenStore(dir.path / "db");
    auto admin = OpenStore(dir.path / "db");
    // Both stores write at the same time, so each has to wait out the other's lock. A failed
    // ASSERT ends only this thread's function, but the count of 200 below would then fail as well.
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            tangle::server::CodeRecord code;
            code.code = "C" + std::to_string(i);
            code.rewardJson = "{}";
            ASSERT_TRUE(admin->AddCode(code));
        }
    });
    bool isNew;
    auto p = server->SignIn("a", "A", true, 1, &isNew);
    for (int i = 0; i < 200; ++i)
        server->SaveGameData(p.id, "k", std::to_string(i), i);
    // Before the join some codes may not be written yet, so the counts are only meaningful after
    // it.
    writer.join();
    EXPECT_EQ(server->Codes().size(), 200u);
    EXPECT_EQ(admin->LoadGameData(p.id, "k")->value, "199");
}

TEST(SqliteStore, ADatabaseFromANewerServerIsRefused) {
    servertest::TempDir dir;
    // The returned store is destroyed at the end of this statement, leaving a closed file with a
    // complete schema to alter.
    OpenStore(dir.path / "db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path / "db").c_str(), &raw), SQLITE_OK);
    // Only the version number changes; the tables stay as they were, so the refusal rests on the
    // number alone.
    sqlite3_exec(raw, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    std::string error;
    EXPECT_FALSE(SqliteStore::Open(dir.path / "db", &error));
    EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
}

TEST(ParseListenAddress, AcceptsHostAndPortOnly) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1:0", true, "127.0.0.1", 0},
        {"127.0.0.1:8787", true, "127.0.0.1", 8787},
        {"[::1]:9000", true, "::1", 9000},
        {"localhost", false, "", 0},
        {":80", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:8x", false, "", 0},
    };
    // The brackets in "[::1]:9000" keep the colons of the address apart from the one before the
    // port, and the host comes back without them. The outputs are compared only for accepted
    // texts, so nothing is promised about them after a refusal.
    for (const auto& c : cases) {
        std::string host;
        uint16_t port = 1;
        EXPECT_EQ(tangle::server::ParseListenAddress(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}
