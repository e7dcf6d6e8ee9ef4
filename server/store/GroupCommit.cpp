#include "server/store/GroupCommit.h"

#include <memory>

#include "base/sqlite/Statement.h"
#include "base/sqlite/Transaction.h"

namespace tangle::server {

using base::sqlite::Connection;
using base::sqlite::Statement;
using base::sqlite::Transaction;

// A write handed over by Queue, which owns it until it is reported.
struct GroupCommit::QueuedWrite : Member {
    std::function<void(Connection&)> write;
};

GroupCommit::GroupCommit(SqlitePool& pool) : pool_(pool), thread_([this] { CommitWhenQueued(); }) {}

GroupCommit::~GroupCommit() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

void GroupCommit::Submit(Member& member) {
    std::unique_lock lock(mutex_);
    queue_.push_back(&member);
    while (!member.done) {
        if (committing_) {
            finished_.wait(lock);
            continue;
        }
        // No commit is running: this caller commits everything queued, its own write included.
        CommitQueue(lock);
    }
    if (member.error) std::rethrow_exception(member.error);
}

void GroupCommit::Queue(std::function<void(Connection&)> write, Committed committed) {
    auto queued = std::make_unique<QueuedWrite>();
    queued->write = std::move(write);
    queued->fn = &queued->write;
    queued->call = [](void* fn, Connection& c) {
        (*static_cast<std::function<void(Connection&)>*>(fn))(c);
    };
    queued->committed = std::move(committed);
    std::lock_guard lock(mutex_);
    // Woken once for a queue that was empty: it takes everything queued when it gets there.
    bool wake = !committing_ && queue_.empty();
    queue_.push_back(queued.release());
    if (wake) queued_.notify_one();
}

void GroupCommit::CommitWhenQueued() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] {
            return (!committing_ && !queue_.empty()) || (closing_ && queue_.empty());
        });
        if (queue_.empty()) return; // closing, with nothing queued left to commit
        CommitQueue(lock);
    }
}

void GroupCommit::CommitQueue(std::unique_lock<std::mutex>& lock) {
    committing_ = true;
    std::vector<Member*> batch;
    batch.swap(queue_);
    lock.unlock();
    Commit(batch);
    std::vector<std::unique_ptr<QueuedWrite>> handedOver;
    lock.lock();
    for (Member* m : batch) {
        if (m->committed) {
            handedOver.emplace_back(static_cast<QueuedWrite*>(m));
        } else {
            m->done = true; // its caller returns, with its member, once it sees this
        }
    }
    done_.batches += 1;
    done_.writes += static_cast<int64_t>(batch.size());
    committing_ = false;
    if (!queue_.empty()) queued_.notify_one();
    finished_.notify_all();
    if (handedOver.empty()) return;
    // Their callers wait on nothing here: tell them without the lock, so that the next batch
    // can begin meanwhile.
    lock.unlock();
    for (auto& write : handedOver) {
        try {
            write->committed(write->error);
        } catch (...) {
            // Whoever is told has nothing left to tell; the commit thread goes on.
        }
    }
    lock.lock();
}

void GroupCommit::RunAlone(Connection& c, Member& member) {
    try {
        Transaction tx(c, Transaction::Immediate);
        member.Call(c);
        tx.Commit();
    } catch (...) {
        member.error = std::current_exception();
    }
}

void GroupCommit::Commit(std::vector<Member*>& batch) {
    auto lease = pool_.Write();
    Connection& db = *lease;
    if (batch.size() == 1) {
        RunAlone(db, *batch.front());
        return;
    }
    bool started = false;
    std::exception_ptr failure;
    try {
        Transaction tx(db, Transaction::Immediate);
        started = true;
        for (Member* m : batch) {
            Statement(db, "SAVEPOINT queued_write").Run();
            try {
                m->Call(db);
                Statement(db, "RELEASE queued_write").Run();
            } catch (...) {
                m->error = std::current_exception();
                // Some failures (I/O, a full disk) end the whole transaction in SQLite; the
                // writes after this one must not run outside it.
                if (!db.InTransaction()) throw;
                Statement(db, "ROLLBACK TO queued_write").Run();
                Statement(db, "RELEASE queued_write").Run();
            }
        }
        tx.Commit();
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing of the batch was committed. When it could not even begin (another process held
    // the write lock for the whole busy timeout), running each write again would wait as long
    // once per write: every write gets that failure. Otherwise each write that did not fail by
    // itself gets a transaction of its own.
    for (Member* m : batch) {
        if (m->error) continue;
        if (started) {
            RunAlone(db, *m);
        } else {
            m->error = failure;
        }
    }
}

GroupCommit::Counts GroupCommit::Done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

size_t GroupCommit::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace tangle::server
