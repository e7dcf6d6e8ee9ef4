/*
 * Checks the two directions of traffic between the engine and registered native code. A call goes
 * out through CallStatic, which finds the method by class and method name and reports failure in
 * its result. An answer comes back through a sender usable on another thread; it waits until Step
 * and is then matched to a component by object name and message name. The registry belongs to one
 * engine, so each test builds its own and reaches it through NativePlugins::Of.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "host/engine/Engine.h"
#include "host/plugins/NativePlugins.h"

using namespace host;

namespace {

// The name registered in the constructor is what a sender must pass as its second argument; the
// first is the name of the object holding this component.
struct Receiver : ComponentOf<Receiver> {
    Receiver() { MessageMethod("OnAnswer", &Receiver::OnAnswer); }
    void OnAnswer(const std::string& text) {
        answers.push_back(text);
        onMainThread = std::this_thread::get_id() == mainThread;
    }
    std::vector<std::string> answers;
    // Taken at construction, so the component has to be added on the thread that later steps the
    // engine.
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = false;
};

} // namespace

TEST(NativePlugins, CallsAStaticMethodWithItsArgumentsInOrder) {
    Engine engine;
    // The lambda writes here by reference during CallStatic, so this must outlive the registered
    // class's last call.
    NativeArgs seen;
    NativePlugins::Of(engine).RegisterClass(
        "com.example.Bridge",
        NativeClass().Static("signIn", [&](const NativeArgs& args) { seen = args; }));
    auto& plugins = NativePlugins::Of(engine);
    NativeCallResult r = plugins.CallStatic(
        "com.example.Bridge", "signIn",
        {plugins.CurrentActivity(), std::string("Receiver"), std::string("client"), true});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<NativeActivity>(seen[0]));
    EXPECT_EQ(NativeArg<std::string>(seen, 1), "Receiver");
    EXPECT_EQ(NativeArg<std::string>(seen, 2), "client");
    EXPECT_TRUE(NativeArg<bool>(seen, 3));
    // Index 3 holds a bool, so a wrong type gives the fallback just as a missing index does.
    EXPECT_EQ(NativeArg<std::string>(seen, 3, "not a string"), "not a string");
    EXPECT_FALSE(NativeArg<bool>(seen, 9)) << "a missing argument reads as the fallback";
}

TEST(NativePlugins, MissingClassesMethodsAndThrowingMethodsFailWithTheirMessage) {
    Engine engine;
    auto& plugins = NativePlugins::Of(engine);
    plugins.RegisterClass(
        "com.example.Bridge",
        NativeClass().Static("ok", [](const NativeArgs&) {}).Static("boom", [](const NativeArgs&) {
            throw std::runtime_error("credential manager is gone");
        }));
    struct Case {
        const char *cls, *method;
        bool ok;
        std::string error;
    };
    const Case cases[] = {
        {"com.example.Bridge", "ok", true, ""},
        {"com.example.Missing", "ok", false, "Native class not found: com.example.Missing"},
        {"com.example.Bridge", "nope", false, "Native method not found: com.example.Bridge.nope"},
        {"com.example.Bridge", "boom", false, "credential manager is gone"},
    };
    for (const Case& c : cases) {
        NativeCallResult r = plugins.CallStatic(c.cls, c.method, {});
        EXPECT_EQ(r.ok, c.ok) << c.cls << "." << c.method;
        EXPECT_EQ(r.error, c.error) << c.cls << "." << c.method;
    }
    plugins.UnregisterClass("com.example.Bridge");
    EXPECT_FALSE(plugins.HasClass("com.example.Bridge"));
}

TEST(NativePlugins, AnswersFromAnotherThreadArriveOnTheMainThreadNextFrame) {
    Engine engine;
    auto* receiver = GameObject::Create("Receiver")->AddComponent<Receiver>();
    NativeMessageSender send = NativePlugins::Of(engine).Sender();
    std::thread platform([send] { send("Receiver", "OnAnswer", "{\"success\":true}"); });
    // Joining first means the send has finished, so the empty list below shows a queued answer and
    // not a late thread.
    platform.join();
    EXPECT_TRUE(receiver->answers.empty()) << "nothing is delivered outside the frame";
    engine.Step(1 / 60.f);
    ASSERT_EQ(receiver->answers, std::vector<std::string>{"{\"success\":true}"});
    EXPECT_TRUE(receiver->onMainThread);
}

TEST(NativePlugins, EachEngineHasItsOwnClassesAndALateAnswerIsDropped) {
    // Declared outside the block so that it outlives both engines.
    NativeMessageSender late;
    {
        Engine a;
        NativePlugins::Of(a).RegisterClass("com.example.Bridge", NativeClass());
        Engine b;
        EXPECT_TRUE(NativePlugins::Of(a).HasClass("com.example.Bridge"));
        EXPECT_FALSE(NativePlugins::Of(b).HasClass("com.example.Bridge"));
        late = NativePlugins::Of(a).Sender();
    }
    late("Receiver", "OnAnswer", "after the engine went"); // must not touch freed memory
    SUCCEED();
}
