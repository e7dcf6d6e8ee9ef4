/*
 * Carries messages from posting threads to the components of a named active object, holding the
 * mutex just long enough to append or to take the batch.
 */
#include "host/engine/Messages.h"

#include "host/Log.h"
#include "host/engine/ObjectIndex.h"
#include "host/objects/GameObject.h"

namespace host {

void MessageQueue::Post(const std::string& objectName, const std::string& method,
                        const std::string& argument) {
    std::lock_guard lock(mutex_);
    posted_.push_back({objectName, method, argument});
}

void MessageQueue::Deliver(const ObjectIndex& index) {
    std::vector<Message> batch;
    {
        std::lock_guard lock(mutex_);
        // Handlers run after the lock is released, so they can Post without deadlock; such
        // messages wait for the next Deliver.
        batch.swap(posted_);
    }
    for (auto& m : batch) {
        GameObject* g = index.FindActive(m.object);
        if (!g) {
            Log::Warning("SendMessage: no object named " + m.object + " for " + m.method);
            continue;
        }
        bool handled = false;
        // A copy, since a handler may add or remove components of this object.
        std::vector<Component*> comps;
        for (auto& c : g->components())
            comps.push_back(c.get());
        for (Component* c : comps)
            if (c->IsAlive()) handled = c->HandleMessage(m.method, m.argument) || handled;
        if (!handled) Log::Warning("SendMessage " + m.method + " has no receiver on " + m.object);
    }
}

} // namespace host
