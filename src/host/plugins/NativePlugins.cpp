/*
 * Keeps platform classes as maps from method name to callable and runs them by name. Calls enter
 * through CallStatic on the caller's thread, and answers return through senders, which share a
 * mailbox with the registry. The mailbox's mutex guards its engine pointer, so sending a message
 * and tearing down the registry cannot overlap.
 */
#include "host/plugins/NativePlugins.h"

#include <exception>
#include <mutex>

#include "host/engine/Engine.h"

namespace host {

NativeClass& NativeClass::Static(const std::string& method, NativeStaticMethod body) {
    // Wraps the body so that methods with and without a result share one map; callers of this kind
    // get an empty value. A later method of the same name replaces the earlier one.
    methods_[method] = [body = std::move(body)](const NativeArgs& args) {
        body(args);
        return NativeValue();
    };
    return *this;
}

NativeClass& NativeClass::Function(const std::string& method, NativeFunction body) {
    methods_[method] = std::move(body);
    return *this;
}

const NativeFunction* NativeClass::Find(const std::string& method) const {
    auto it = methods_.find(method);
    return it == methods_.end() ? nullptr : &it->second;
}

// Outlives the registry when platform threads still hold a sender; empties when the engine
// goes, so a late answer is dropped instead of reaching freed memory.
struct NativePlugins::Mailbox {
    std::mutex mutex;
    Engine* engine = nullptr;
};

NativePlugins::NativePlugins(Engine& engine) : mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->engine = &engine;
}

NativePlugins::~NativePlugins() {
    // Platform classes may own threads that answer through the mailbox: stop them first.
    classes_.clear();
    // Waits for a message being sent at this moment; once the pointer is cleared, senders still
    // held elsewhere do nothing.
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->engine = nullptr;
}

NativePlugins& NativePlugins::Of(Engine& engine) {
    return engine.Service<NativePlugins>();
}

NativePlugins& NativePlugins::Current() {
    return Of(Engine::Current());
}

void NativePlugins::RegisterClass(const std::string& className, NativeClass nativeClass) {
    classes_[className] = std::move(nativeClass);
}

void NativePlugins::UnregisterClass(const std::string& className) {
    classes_.erase(className);
}

bool NativePlugins::HasClass(const std::string& className) const {
    return classes_.count(className) > 0;
}

// The pointer leads into the registry's own map: registering other classes leaves it valid,
// unregistering this one does not.
const NativeClass* NativePlugins::FindClass(const std::string& className) const {
    auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : &it->second;
}

NativeCallResult NativePlugins::CallStatic(const std::string& className, const std::string& method,
                                           const NativeArgs& args) const {
    auto it = classes_.find(className);
    if (it == classes_.end()) return {false, "Native class not found: " + className, {}};
    const NativeFunction* body = it->second.Find(method);
    if (!body) return {false, "Native method not found: " + className + "." + method, {}};
    NativeValue value;
    // Exceptions stop here and become a failed result, so callers need to check only ok. Those not
    // derived from std::exception carry no text, so the message names the method instead.
    try {
        value = (*body)(args);
    } catch (const std::exception& e) {
        return {false, e.what(), {}};
    } catch (...) {
        return {false, "Native method failed: " + className + "." + method, {}};
    }
    return {true, "", std::move(value)};
}

NativeMessageSender NativePlugins::Sender() const {
    // The sender captures the shared mailbox and not the registry, which may be gone by the time
    // it is called.
    std::shared_ptr<Mailbox> mailbox = mailbox_;
    return [mailbox](const std::string& objectName, const std::string& method,
                     const std::string& argument) {
        std::lock_guard lock(mailbox->mutex);
        if (mailbox->engine) mailbox->engine->SendMessage(objectName, method, argument);
    };
}

} // namespace host
