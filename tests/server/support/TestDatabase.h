// A fresh, empty database of either backend for one test: a SQLite file in a temporary
// folder, or a new database in the process's throw-away PostgreSQL cluster. Suites that must
// hold on both run parameterised over Backend; where PostgreSQL is missing its cases skip
// with the reason.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "PostgresCluster.h"
#include "TempDir.h"
#include "server/store/DatabaseLocation.h"
#include "server/store/Store.h"

namespace servertest {

enum class Backend { Sqlite, Postgres };

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);
inline void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::Sqlite ? "Sqlite" : "Postgres");
}

class TestDatabase {
  public:
    explicit TestDatabase(Backend backend);

    Backend backend() const { return backend_; }
    // "" when the database is ready, else why it cannot be (PostgreSQL not installed).
    const std::string& Unavailable() const { return unavailable_; }
    const tangle::server::DatabaseLocation& Location() const { return location_; }
    // The location as --db takes it ("sqlite:PATH" or the URL).
    std::string Text() const {
        return cluster_ ? location_.url : "sqlite:" + location_.file.string();
    }
    // The cluster of a PostgreSQL database (nullptr for SQLite).
    PostgresCluster* Cluster() const { return cluster_; }
    const std::string& Name() const { return name_; }

    // A store on this database; fails the test when it cannot be opened.
    std::unique_ptr<tangle::server::Store> Open(int connections = 4) const;
    // Runs SQL directly on the database: the first column of the first row, "" for none.
    std::string Query(const std::string& sql) const;

  private:
    Backend backend_;
    TempDir temp_;
    PostgresCluster* cluster_ = nullptr;
    std::string name_;
    std::string unavailable_;
    tangle::server::DatabaseLocation location_;
};

// The fixture of a suite parameterised over the backends: `db` is fresh for each case, and
// a case skips (never passes) when its backend cannot run here.
class BackendTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (!db.Unavailable().empty()) GTEST_SKIP() << db.Unavailable();
    }
    TestDatabase db{GetParam()};
};

#define INSTANTIATE_FOR_EVERY_BACKEND(Suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Backends, Suite,                                                                           \
        ::testing::Values(servertest::Backend::Sqlite, servertest::Backend::Postgres),             \
        servertest::BackendName)

} // namespace servertest
