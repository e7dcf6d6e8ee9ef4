/*
 * Two calls meet here under one mutex: the first leaves what it knows in the members, and the
 * second makes the response from it.
 */
#include "server/api/CommitAnswer.h"

#include "server/http/PendingAnswer.h"

namespace tangle::server {

void CommitAnswer::Committed(std::exception_ptr failure) {
    std::shared_ptr<PendingAnswer> pending;
    {
        std::lock_guard lock(mutex_);
        committed_ = true;
        failure_ = failure;
        if (!pending_) return; // the endpoint has not returned yet
        pending = std::move(pending_);
    }
    // Runs after the lock is released, so neither failed_ nor Give is called while mutex_ is held.
    pending->Give(failure ? failed_(failure) : std::move(ok_));
}

HttpResponse CommitAnswer::Answer(HttpResponse ok, FailureAnswer failed) {
    std::lock_guard lock(mutex_);
    if (committed_) return failure_ ? failed(failure_) : ok;
    ok_ = std::move(ok);
    failed_ = std::move(failed);
    pending_ = std::make_shared<PendingAnswer>();
    HttpResponse waiting;
    waiting.pending = pending_;
    return waiting;
}

} // namespace tangle::server
