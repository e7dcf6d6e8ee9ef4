/*
 * Joins two events that may come in either order: the store settling and the endpoint returning.
 * Each records its part under the mutex, and the second one builds the answer.
 */
#include "server/api/StoreAnswer.h"

#include "server/http/PendingAnswer.h"

namespace tangle::server {

void StoreAnswer::Settle(std::exception_ptr failure, std::optional<Json> data) {
    std::shared_ptr<PendingAnswer> pending;
    {
        std::lock_guard lock(mutex_);
        settled_ = true;
        failure_ = failure;
        read_ = std::move(data);
        if (!pending_) return; // the endpoint has not returned yet
        pending = std::move(pending_);
    }
    // Called outside the lock; both sides have stored their parts by now, so Final can read them
    // without it.
    pending->Give(Final());
}

HttpResponse StoreAnswer::Answer(Json data, FailureAnswer failed) {
    std::unique_lock lock(mutex_);
    returned_ = std::move(data);
    failed_ = std::move(failed);
    if (settled_) {
        lock.unlock();
        return Final();
    }
    pending_ = std::make_shared<PendingAnswer>();
    HttpResponse waiting;
    waiting.pending = pending_;
    return waiting;
}

HttpResponse StoreAnswer::Final() {
    if (failure_) return failed_(failure_);
    return OkEnvelope(read_ ? *read_ : returned_);
}

} // namespace tangle::server
