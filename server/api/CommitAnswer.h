// The answer of an endpoint whose write the store commits on a thread of its own: the
// endpoint's answer once the write has committed, else the write's error answer. Whichever
// comes last, the commit or the endpoint's return, gives it, so the answer never claims a
// write that is not in the database.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "server/http/HttpMessage.h"

namespace tangle::server {

class CommitAnswer {
  public:
    using FailureAnswer = std::function<HttpResponse(std::exception_ptr)>;

    // From the store, once: nullptr when the write has committed, else its failure.
    void Committed(std::exception_ptr failure);
    // From the router, once the endpoint has returned `ok`: the answer to send, which is
    // pending while the write has not committed yet.
    HttpResponse Answer(HttpResponse ok, FailureAnswer failed);

  private:
    std::mutex mutex_;
    bool committed_ = false;
    std::exception_ptr failure_;
    HttpResponse ok_;
    FailureAnswer failed_;
    std::shared_ptr<PendingAnswer> pending_; // set once the router waits
};

} // namespace tangle::server
