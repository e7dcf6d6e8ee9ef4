// NativePlugins: the engine's door to platform code, by class name. A platform class is
// registered as a set of static methods; the online layer calls them by class and method name
// with a list of plain values, as it would call into the phone's own classes. Platform code
// answers later, from any thread, by a message to a named object (object name, method name,
// one string); the engine delivers it on the main thread at the start of the next frame.
//
//   NativePlugins::Of(engine).RegisterClass("com.example.Bridge",
//       NativeClass().Static("signIn", [](const NativeArgs& args) { … }));
//   NativeCallResult r = NativePlugins::Current().CallStatic("com.example.Bridge", "signIn",
//       {NativePlugins::Current().CurrentActivity(), std::string("Receiver"), true});
//
// Platform classes that call back (listeners of the phone's libraries) receive a NativeProxy:
// an interface the system implements, which platform code may call from any thread. Static
// methods that answer at once return a value (NativeClass::Function).
//
// One registry per engine; a class registered with one engine is unknown to another.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace host {

class Engine;

// The application's current activity, as platform classes receive it.
struct NativeActivity {
    std::string name;
};

class NativeProxy;

using NativeValue = std::variant<std::monostate, bool, int64_t, double, std::string, NativeActivity,
                                 std::shared_ptr<NativeProxy>>;
using NativeArgs = std::vector<NativeValue>;
using NativeStaticMethod = std::function<void(const NativeArgs&)>;
using NativeFunction = std::function<NativeValue(const NativeArgs&)>;

// A platform interface implemented by the system (a listener); called from platform threads.
class NativeProxy {
  public:
    virtual ~NativeProxy() = default;
    virtual void Invoke(const std::string& method, const NativeArgs& args) = 0;
};

// Reads an argument of a platform call; a missing one or one of another kind gives `fallback`.
template <class T> T NativeArg(const NativeArgs& args, size_t index, T fallback = T{}) {
    if (index >= args.size()) return fallback;
    const T* value = std::get_if<T>(&args[index]);
    return value ? *value : fallback;
}

class NativeClass {
  public:
    NativeClass& Static(const std::string& method, NativeStaticMethod body);
    // A static method with a result.
    NativeClass& Function(const std::string& method, NativeFunction body);
    const NativeFunction* Find(const std::string& method) const;

  private:
    std::unordered_map<std::string, NativeFunction> methods_;
};

struct NativeCallResult {
    bool ok = false;
    std::string error; // why the call failed; "" when it went through
    NativeValue value; // what a Function returned
};

// Posts a message to a named object of the engine; safe from any thread, and a no-op once
// the engine is gone.
using NativeMessageSender = std::function<void(
    const std::string& objectName, const std::string& method, const std::string& argument)>;

class NativePlugins {
  public:
    explicit NativePlugins(Engine& engine);
    ~NativePlugins();
    NativePlugins(const NativePlugins&) = delete;
    NativePlugins& operator=(const NativePlugins&) = delete;
    static NativePlugins& Of(Engine& engine);
    static NativePlugins& Current();

    // Replaces an earlier class of the same name.
    void RegisterClass(const std::string& className, NativeClass nativeClass);
    void UnregisterClass(const std::string& className);
    bool HasClass(const std::string& className) const;
    // The registered class, or null; a copy can be changed and registered again.
    const NativeClass* FindClass(const std::string& className) const;

    // Runs className.method(args) on the calling thread. A class or method that is not
    // registered, or an exception thrown by the method, is a failure with its message.
    NativeCallResult CallStatic(const std::string& className, const std::string& method,
                                const NativeArgs& args) const;

    NativeActivity CurrentActivity() const { return {"MainActivity"}; }
    // How platform code answers: a message to a named object, delivered on the main thread.
    NativeMessageSender Sender() const;

  private:
    struct Mailbox;
    std::shared_ptr<Mailbox> mailbox_;
    std::unordered_map<std::string, NativeClass> classes_;
};

} // namespace host
