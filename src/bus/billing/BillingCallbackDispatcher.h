// BillingCallbackDispatcher: hands the store library's callbacks from its thread to the main
// thread. Listeners enqueue actions from any thread; the dispatcher's object
// ("GooglePlayBillingDispatcher", kept across scenes) runs them once per frame in arrival
// order. An action that throws stops the draining for that frame; the rest run next frame.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "host/objects/Component.h"

namespace Bus {

class BillingCallbackDispatcher : public host::ComponentOf<BillingCallbackDispatcher> {
  public:
    static constexpr const char* ObjectName = "GooglePlayBillingDispatcher";
    using Action = std::function<void()>;

    // The queue outlives the dispatcher, so a late callback from the library's thread is
    // dropped instead of reaching freed memory.
    struct Queue {
        std::mutex mutex;
        std::deque<Action> pendingActions;
        void Enqueue(Action action);
    };

    static BillingCallbackDispatcher& EnsureInstance();
    static BillingCallbackDispatcher* Instance();

    void Enqueue(Action action) { queue_->Enqueue(std::move(action)); }
    const std::shared_ptr<Queue>& SharedQueue() const { return queue_; }

    void Update() override;
    void OnDestroy() override;

  private:
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

} // namespace Bus
