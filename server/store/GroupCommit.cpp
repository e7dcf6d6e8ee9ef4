#include "server/store/GroupCommit.h"

#include "base/sqlite/Statement.h"
#include "base/sqlite/Transaction.h"

namespace tangle::server {

using base::sqlite::Connection;
using base::sqlite::Statement;
using base::sqlite::Transaction;

void GroupCommit::Submit(Member& member) {
    std::unique_lock lock(mutex_);
    queue_.push_back(&member);
    while (!member.done) {
        if (committing_) {
            finished_.wait(lock);
            continue;
        }
        // No commit is running: this caller commits everything queued, its own write included.
        committing_ = true;
        std::vector<Member*> batch;
        batch.swap(queue_);
        lock.unlock();
        Commit(batch);
        lock.lock();
        for (Member* m : batch)
            m->done = true;
        done_.batches += 1;
        done_.writes += static_cast<int64_t>(batch.size());
        committing_ = false;
        finished_.notify_all();
    }
    if (member.error) std::rethrow_exception(member.error);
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
