// The answer of an endpoint that the store finishes on a thread of its own: a save is answered
// once its write has committed, a load with what the store read; a failure is answered as the
// router answers any. Whichever comes last, the store or the endpoint's return, gives the
// answer, so it never claims a write that is not in the database.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "server/api/Envelope.h"

namespace tangle::server {

class StoreAnswer {
  public:
    using FailureAnswer = std::function<HttpResponse(std::exception_ptr)>;

    // From the store, once: the failure, or nullptr when the write has committed or the read
    // is done, with the answer's data for a read (else the endpoint's own is answered).
    void Settle(std::exception_ptr failure, std::optional<Json> data = std::nullopt);
    // From the router, once the endpoint has returned `data`: the answer to send, which is
    // pending while the store has not settled yet.
    HttpResponse Answer(Json data, FailureAnswer failed);

  private:
    HttpResponse Final(); // once both are known

    std::mutex mutex_;
    bool settled_ = false;
    std::exception_ptr failure_;
    std::optional<Json> read_;
    Json returned_;
    FailureAnswer failed_;
    std::shared_ptr<PendingAnswer> pending_; // set once the router waits
};

} // namespace tangle::server
