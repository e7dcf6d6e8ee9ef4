// Group commit for the SQLite store: writes that arrive while a transaction is being committed
// wait and then share the next one, so that a busy server pays for one commit (its locks, its
// log append, its sync) per batch instead of per write. No write waits for company: the first
// caller of Run that finds no commit running commits at once, with whatever has queued, and
// each caller of Run returns only once the transaction holding its write has committed, or
// with its own failure. A write handed over with Queue does not hold its caller at all: a
// thread of the group commits it (with whatever else has queued) and then reports.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "server/store/SqlitePool.h"

namespace tangle::server {

class GroupCommit {
  public:
    explicit GroupCommit(SqlitePool& pool);
    // Commits what is still queued, then stops its thread.
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Runs `write(connection)` inside a transaction it may share with other writes and
    // returns once that transaction has committed. A write that throws is rolled back alone (a
    // savepoint of its own) and its exception is rethrown here; the other writes of its batch
    // go on. When the shared transaction fails as a whole, none of it was committed, and each
    // write that did not fail by itself is run again in a transaction of its own, so every
    // caller learns its own outcome.
    template <class F> void Run(F&& write) {
        using Fn = std::remove_reference_t<F>;
        // Fn keeps the write's constness, so the cast back restores it.
        Member member{const_cast<void*>(static_cast<const void*>(&write)),
                      [](void* fn, base::sqlite::Connection& c) { (*static_cast<Fn*>(fn))(c); }};
        Submit(member);
    }

    // The same for a write whose caller does not wait: returns at once, and `committed` is
    // called once, on the thread that committed the batch, with nullptr once the write has
    // committed or with its own failure, as Run would have thrown it.
    using Committed = std::function<void(std::exception_ptr)>;
    void Queue(std::function<void(base::sqlite::Connection&)> write, Committed committed);

    struct Counts {
        int64_t batches = 0; // committed or failed transactions of queued writes
        int64_t writes = 0;
    };
    Counts Done() const;
    // Writes queued for the next batch now (for tests that line up a batch).
    size_t Queued() const;

  private:
    struct Member {
        void* fn;
        void (*call)(void*, base::sqlite::Connection&);
        std::exception_ptr error;
        bool done = false;
        Committed committed; // set for a queued write, whose caller is not waiting
        void Call(base::sqlite::Connection& c) { call(fn, c); }
    };
    struct QueuedWrite;

    void Submit(Member& member);
    // With the lock held and no commit running: commits everything queued.
    void CommitQueue(std::unique_lock<std::mutex>& lock);
    void Commit(std::vector<Member*>& batch);
    static void RunAlone(base::sqlite::Connection& c, Member& member);
    void CommitWhenQueued();

    SqlitePool& pool_;
    mutable std::mutex mutex_;
    std::condition_variable finished_; // a batch is done: the callers of Run look again
    std::condition_variable queued_;   // for the thread: queued writes and no commit running
    std::vector<Member*> queue_;
    bool committing_ = false;
    bool closing_ = false;
    Counts done_;
    std::thread thread_;
};

} // namespace tangle::server
