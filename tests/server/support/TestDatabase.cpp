/*
 * Sets up one database per object and keeps the backend's differences behind location_ and
 * cluster_. A null cluster_ sends Query to the SQLite file. When the shared cluster cannot start,
 * name_ stays empty and only unavailable_ is filled, so callers check Unavailable() before
 * anything else.
 */
#include "TestDatabase.h"

#include <sqlite3.h>

#include "server/store/OpenStore.h"

namespace servertest {

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

TestDatabase::TestDatabase(Backend backend) : backend_(backend) {
    if (backend == Backend::Sqlite) {
        location_ = tangle::server::DatabaseLocation(temp_.path / "server.db");
        return;
    }
    cluster_ = PostgresCluster::Shared(&unavailable_);
    if (!cluster_) return;
    name_ = cluster_->CreateDatabase();
    location_ = tangle::server::DatabaseLocation::Postgres(cluster_->Url(name_));
}

std::unique_ptr<tangle::server::Store> TestDatabase::Open(int connections) const {
    std::string error;
    auto store = tangle::server::OpenStore(location_, connections, &error);
    // This does not end the test: the caller still receives the null store.
    EXPECT_TRUE(store) << error;
    return store;
}

std::string TestDatabase::Query(const std::string& sql) const {
    if (cluster_) return cluster_->Query(name_, sql);
    sqlite3* raw = nullptr;
    std::string out;
    if (sqlite3_open(location_.file.c_str(), &raw) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // Only the first statement in `sql` runs, and an SQL NULL gives "" just as no row does.
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        // The statement has to go first, as sqlite3_close refuses a connection that still has one.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
    return out;
}

} // namespace servertest
