// An answer that another thread gives later (a handler's write commits on the store's own
// thread): the HTTP core keeps the connection waiting for it without holding one of its
// threads; callers outside the core (the request fuzzer) wait for it with Wait.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "server/http/HttpMessage.h"

namespace tangle::server {

class PendingAnswer {
  public:
    using Receiver = std::function<void(HttpResponse)>;

    // Gives the answer, once, from any thread.
    void Give(HttpResponse answer) {
        Receiver receiver;
        {
            std::lock_guard lock(mutex_);
            if (!receiver_) {
                answer_ = std::move(answer);
                given_.notify_all();
                return;
            }
            receiver = std::move(receiver_);
        }
        receiver(std::move(answer));
    }
    // Hands the answer to `receiver` once it is given: at once (on this thread) when it has
    // been, else on the thread that gives it. Once per pending answer.
    void WhenGiven(Receiver receiver) {
        std::unique_lock lock(mutex_);
        if (!answer_) {
            receiver_ = std::move(receiver);
            return;
        }
        HttpResponse answer = std::move(*answer_);
        lock.unlock();
        receiver(std::move(answer));
    }
    // Blocks until the answer is given.
    HttpResponse Wait() {
        std::unique_lock lock(mutex_);
        given_.wait(lock, [&] { return answer_.has_value(); });
        return std::move(*answer_);
    }

  private:
    std::mutex mutex_;
    std::condition_variable given_;
    std::optional<HttpResponse> answer_;
    Receiver receiver_;
};

} // namespace tangle::server
