/*
 * Connects a component to its object and engine. Delayed calls and tasks are handed to the engine
 * with this component as their owner, while enabling goes through the lifecycle. Names given to
 * delayed calls and messages are looked up in a method table that copies share until one of them
 * changes it.
 */
#include "host/objects/Component.h"

#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"

namespace host {

// The copy starts unattached: its object, awoken and started flags and list slots keep their
// defaults, so it goes through its own lifecycle.
Component::Component(const Component& o)
    : Object(o), enabled_(o.enabled_), wantsUpdate_(o.wantsUpdate_),
      wantsLateUpdate_(o.wantsLateUpdate_), methods_(o.methods_) {}

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::name() const {
    return gameObject_->name();
}

Engine& Component::engine() const {
    return gameObject_->engine();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Otherwise just the flag changes; GameObject reads enabled_ later, when the component is
    // attached or its object becomes active.
    if (!IsAlive() || !gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    if (on)
        engine().lifecycle().Enable(this);
    else
        engine().lifecycle().Disable(this);
}

bool Component::isActiveAndEnabled() const {
    return IsAlive() && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::Invoke(const std::string& method, float delay) {
    engine().ScheduleInvoke(this, method, delay, -1.f);
}

void Component::InvokeRepeating(const std::string& method, float firstDelay, float period) {
    // Clamped to 0 because Invoke passes a negative period for a call that does not repeat.
    engine().ScheduleInvoke(this, method, firstDelay, period > 0 ? period : 0.f);
}

void Component::CancelInvoke(const std::string& method) {
    engine().CancelInvokes(this, &method);
}

void Component::CancelInvoke() {
    engine().CancelInvokes(this, nullptr);
}

bool Component::IsInvoking(const std::string& method) const {
    return engine().IsInvoking(this, &method);
}

bool Component::IsInvoking() const {
    return engine().IsInvoking(this, nullptr);
}

TaskHandle Component::StartTask(Task task) {
    return engine().StartTask(this, std::move(task));
}

void Component::StopAllTasks() {
    engine().StopTasks(this);
}

Component::Methods& Component::OwnMethods() {
    // Copy on write: registering on a component that shares its table first gives it a private
    // one, so the other copies keep their methods unchanged.
    if (!methods_)
        methods_ = std::make_shared<Methods>();
    else if (methods_.use_count() > 1)
        methods_ = std::make_shared<Methods>(*methods_);
    return *methods_;
}

void Component::CallMethod(const std::string& name) {
    if (methods_) {
        auto it = methods_->calls.find(name);
        if (it != methods_->calls.end()) return (this->*(it->second))();
    }
    Log::Error("Trying to invoke method " + name + " that is not registered on " +
               gameObject_->name());
}

// An unknown name returns false and logs nothing, unlike CallMethod, so the caller decides what a
// missing handler means.
bool Component::HandleMessage(const std::string& method, const std::string& argument) {
    if (!methods_) return false;
    auto it = methods_->messages.find(method);
    if (it == methods_->messages.end()) return false;
    (this->*(it->second))(argument);
    return true;
}

} // namespace host
