/*
 * Runs actions queued by other threads from a component's Update. Producers append under the
 * queue's mutex; Update pops one action at a time until the queue is empty.
 */
#include "bus/billing/BillingCallbackDispatcher.h"

#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/objects/GameObject.h"

namespace Bus {

namespace {
using DispatcherSlot = host::InstanceSlot<BillingCallbackDispatcher>;
}

void BillingCallbackDispatcher::Queue::Enqueue(Action action) {
    // Calling an empty std::function throws, which would end a frame's draining for nothing.
    if (!action) return;
    std::lock_guard lock(mutex);
    pendingActions.push_back(std::move(action));
}

BillingCallbackDispatcher* BillingCallbackDispatcher::Instance() {
    return DispatcherSlot::Current();
}

BillingCallbackDispatcher& BillingCallbackDispatcher::EnsureInstance() {
    if (BillingCallbackDispatcher* existing = Instance()) return *existing;
    host::Engine& engine = host::Engine::Current();
    auto* object = host::GameObject::Create(ObjectName);
    engine.DontDestroyOnLoad(object);
    auto* dispatcher = object->AddComponent<BillingCallbackDispatcher>();
    DispatcherSlot::Set(engine, dispatcher);
    return *dispatcher;
}

void BillingCallbackDispatcher::OnDestroy() {
    DispatcherSlot::Release(engine(), this);
}

void BillingCallbackDispatcher::Update() {
    for (;;) {
        Action action;
        {
            // The lock covers only the pop. The action runs unlocked, so it can enqueue more work
            // without deadlocking, and that work runs in the same frame.
            std::lock_guard lock(queue_->mutex);
            if (queue_->pendingActions.empty()) return;
            action = std::move(queue_->pendingActions.front());
            queue_->pendingActions.pop_front();
        }
        try {
            action();
        } catch (const std::exception& e) {
            // The failed action has already been popped, so the next frame starts with the one
            // after it.
            host::Log::Error(std::string("BillingCallbackDispatcher: callback failed: ") +
                             e.what());
            return;
        }
    }
}

} // namespace Bus
