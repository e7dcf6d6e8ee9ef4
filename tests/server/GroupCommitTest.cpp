// Group commit of the SQLite store: writes queued behind a running commit share the next
// transaction, and a write that fails in it (a constraint, an exception, a full disk, a check
// that only the commit makes, a write lock another process holds) fails alone and honestly,
// while every write that returned is in the database.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "base/sqlite/Connection.h"
#include "base/sqlite/Error.h"
#include "base/sqlite/Statement.h"
#include "base/sqlite/Transaction.h"
#include "server/store/GroupCommit.h"

using base::sqlite::Connection;
using base::sqlite::Statement;
using tangle::server::GroupCommit;
using tangle::server::SqlitePool;

namespace {

struct GroupCommitFixture {
    servertest::TempDir temp;
    std::filesystem::path file = temp.path / "batch.db";
    std::unique_ptr<SqlitePool> pool;
    std::unique_ptr<GroupCommit> commits;

    explicit GroupCommitFixture(std::chrono::milliseconds busyTimeout = std::chrono::seconds(5)) {
        std::string error;
        pool = SqlitePool::Open(
            file, 3,
            [](Connection& c) {
                c.Exec("CREATE TABLE parent (k TEXT PRIMARY KEY);"
                       "CREATE TABLE saves (k TEXT PRIMARY KEY, v TEXT NOT NULL, parent TEXT "
                       "REFERENCES parent(k) DEFERRABLE INITIALLY DEFERRED)");
            },
            &error, busyTimeout);
        EXPECT_TRUE(pool) << error;
        commits = std::make_unique<GroupCommit>(*pool);
    }

    // The rows of "saves" as one sorted text, read through a connection of its own.
    std::string Rows() {
        auto c = Connection::Open(file);
        Statement s(*c, "SELECT group_concat(k, ',') FROM (SELECT k FROM saves ORDER BY k)");
        s.Step();
        return s.Text(0);
    }
};

void Insert(Connection& c, const std::string& key, const std::string& value) {
    Statement s(c, "INSERT INTO saves (k, v) VALUES (?, ?)");
    s.Bind(1, key).Bind(2, value);
    s.Run();
}

// What a queued write did: nothing thrown, or the text of what was.
struct Outcome {
    bool failed = false;
    std::string what;
};

// A first write ("first") that holds its commit open until Release, so that what is queued
// meanwhile waits for it and then shares one batch.
class HeldCommit {
  public:
    explicit HeldCommit(GroupCommit& commits) {
        first_ = std::thread([&] {
            commits.Run([&](Connection& c) {
                Insert(c, "first", "1");
                std::unique_lock lock(mutex_);
                holding_ = true;
                changed_.notify_all();
                changed_.wait(lock, [&] { return release_; });
            });
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return holding_; });
    }
    // Once `queued` writes wait behind it: lets the first commit end and waits for it.
    void Release(GroupCommit& commits, size_t queued) {
        while (commits.Queued() < queued)
            std::this_thread::yield();
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
        first_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false, release_ = false;
    std::thread first_;
};

// Lines the writes up behind a first write that holds its commit open, so that they all wait
// for it and then share one batch (in the order they reached the queue, which is not theirs);
// runs that batch and gives each write's outcome.
std::vector<Outcome> RunAsOneBatch(GroupCommit& commits,
                                   const std::vector<std::function<void(Connection&)>>& writes) {
    HeldCommit held(commits);
    std::vector<Outcome> outcomes(writes.size());
    std::vector<std::thread> queued;
    for (size_t i = 0; i < writes.size(); ++i) {
        queued.emplace_back([&, i] {
            try {
                commits.Run(writes[i]);
            } catch (const std::exception& e) {
                outcomes[i] = {true, e.what()};
            }
        });
    }
    held.Release(commits, writes.size());
    for (auto& t : queued)
        t.join();
    return outcomes;
}

} // namespace

TEST(GroupCommit, WritesQueuedBehindACommitShareTheNextTransaction) {
    GroupCommitFixture f;
    std::vector<std::function<void(Connection&)>> writes;
    for (int i = 0; i < 5; ++i)
        writes.push_back([i](Connection& c) { Insert(c, "k" + std::to_string(i), "v"); });
    auto outcomes = RunAsOneBatch(*f.commits, writes);
    for (const Outcome& o : outcomes)
        EXPECT_FALSE(o.failed) << o.what;
    EXPECT_EQ(f.Rows(), "first,k0,k1,k2,k3,k4");
    auto done = f.commits->Done();
    EXPECT_EQ(done.writes, 6);
    EXPECT_EQ(done.batches, 2) << "the first write, then the five queued behind it together";
}

TEST(GroupCommit, AWriteThatFailsInABatchFailsAloneAndTheOthersCommit) {
    struct Case {
        const char* name;
        std::function<void(Connection&)> failing;
        const char* message; // part of what the failing caller is told
    };
    const Case cases[] = {
        {"a constraint", [](Connection& c) { Insert(c, "first", "again"); }, "constraint"},
        {"an exception of the write",
         [](Connection& c) {
             Insert(c, "half-done", "v");
             throw std::runtime_error("the write gave up");
         },
         "the write gave up"},
        {"a full disk",
         [](Connection& c) {
             std::string pages = c.Pragma("page_count");
             c.Exec("PRAGMA max_page_count = " + pages);
             try {
                 Insert(c, "huge", std::string(200000, 'x'));
             } catch (...) {
                 c.Exec("PRAGMA max_page_count = 1073741823");
                 throw;
             }
         },
         "full"},
        {"a check made only by the commit",
         [](Connection& c) {
             Statement s(c, "INSERT INTO saves (k, v, parent) VALUES ('orphan', 'v', 'none')");
             s.Run();
         },
         "constraint"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GroupCommitFixture f;
        auto outcomes = RunAsOneBatch(*f.commits, {
                                                      [](Connection& c) { Insert(c, "k1", "v"); },
                                                      test.failing,
                                                      [](Connection& c) { Insert(c, "k2", "v"); },
                                                  });
        EXPECT_FALSE(outcomes[0].failed) << outcomes[0].what;
        EXPECT_TRUE(outcomes[1].failed);
        EXPECT_NE(outcomes[1].what.find(test.message), std::string::npos) << outcomes[1].what;
        EXPECT_FALSE(outcomes[2].failed) << outcomes[2].what;
        EXPECT_EQ(f.Rows(), "first,k1,k2") << "nothing of the failed write, all of the others";
        EXPECT_EQ(f.commits->Done().batches, 2);
    }
}

TEST(GroupCommit, ABatchThatCannotBeginFailsEveryWriteInIt) {
    GroupCommitFixture f(std::chrono::milliseconds(50));
    std::vector<Outcome> outcomes(4);
    std::vector<std::thread> writers;
    auto other = Connection::Open(f.file); // another process's writer
    {
        // Holding the writer's lease keeps the first batch from starting until the other
        // writer has the database's write lock; the rest queue behind that batch meanwhile.
        auto lease = f.pool->Write();
        for (int i = 0; i < 4; ++i) {
            writers.emplace_back([&, i] {
                try {
                    f.commits->Run([i](Connection& c) { Insert(c, "k" + std::to_string(i), "v"); });
                } catch (const std::exception& e) {
                    outcomes[i] = {true, e.what()};
                }
            });
        }
        while (f.commits->Queued() < 3)
            std::this_thread::yield();
        other->Exec("BEGIN IMMEDIATE");
    }
    for (auto& t : writers)
        t.join();
    other->Exec("ROLLBACK");
    for (const Outcome& o : outcomes) {
        EXPECT_TRUE(o.failed);
        EXPECT_NE(o.what.find("locked"), std::string::npos) << o.what;
    }
    EXPECT_EQ(f.Rows(), "");
    EXPECT_EQ(f.commits->Done().batches, 2) << "one write alone, then three together";
}

TEST(GroupCommit, AQueuedWriteSharesTheBatchWithoutItsCallerWaitingAndHearsItsOwnOutcome) {
    GroupCommitFixture f;
    HeldCommit held(*f.commits);
    // Queued while the first commit runs: these return at once, the failing one first.
    std::promise<std::exception_ptr> refused, kept;
    f.commits->Queue([](Connection& c) { Insert(c, "first", "again"); },
                     [&](std::exception_ptr e) { refused.set_value(e); });
    f.commits->Queue([](Connection& c) { Insert(c, "queued", "v"); },
                     [&](std::exception_ptr e) { kept.set_value(e); });
    std::thread waiter([&] { f.commits->Run([](Connection& c) { Insert(c, "waited", "v"); }); });
    held.Release(*f.commits, 3);
    waiter.join();
    EXPECT_FALSE(kept.get_future().get()) << "the queued write committed";
    auto failure = refused.get_future().get();
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("constraint"), std::string::npos) << e.what();
    }
    EXPECT_EQ(f.Rows(), "first,queued,waited");
    EXPECT_EQ(f.commits->Done().batches, 2) << "the first write, then the three behind it";
}

TEST(GroupCommit, WritesStillQueuedWhenItStopsAreCommittedAndTold) {
    GroupCommitFixture f;
    std::vector<std::promise<std::exception_ptr>> told(20);
    for (size_t i = 0; i < told.size(); ++i) {
        f.commits->Queue([i](Connection& c) { Insert(c, "k" + std::to_string(i + 10), "v"); },
                         [&told, i](std::exception_ptr e) { told[i].set_value(e); });
    }
    f.commits.reset();
    for (auto& t : told)
        EXPECT_FALSE(t.get_future().get());
    EXPECT_EQ(f.Rows().size(), 20 * 4 - 1) << "k10 to k29, comma separated";
}
