// The hand-over from the store library's thread to the main thread: one dispatcher per engine
// that outlives scene changes; work queued from other threads runs on the main thread at the
// next frame, in arrival order; work that throws stops that frame's draining only.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bus/billing/BillingCallbackDispatcher.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"

using Bus::BillingCallbackDispatcher;

TEST(BillingCallbackDispatcher, OneDispatcherPerEngineOutlivesSceneChanges) {
    host::Engine engine;
    engine.RegisterScene("Start", [] {});
    engine.RegisterScene("Gameplay", [] {});
    ASSERT_TRUE(engine.LoadScene("Start"));
    engine.Step(1.f / 60);
    BillingCallbackDispatcher& dispatcher = BillingCallbackDispatcher::EnsureInstance();
    EXPECT_EQ(&BillingCallbackDispatcher::EnsureInstance(), &dispatcher);
    ASSERT_TRUE(engine.LoadScene("Gameplay"));
    engine.Step(1.f / 60);
    EXPECT_EQ(BillingCallbackDispatcher::Instance(), &dispatcher);
    EXPECT_EQ(host::GameObject::Find(BillingCallbackDispatcher::ObjectName),
              dispatcher.gameObject());

    host::Engine other; // a second engine has a dispatcher of its own
    EXPECT_EQ(BillingCallbackDispatcher::Instance(), nullptr);
    EXPECT_NE(&BillingCallbackDispatcher::EnsureInstance(), &dispatcher);
}

TEST(BillingCallbackDispatcher, WorkFromOtherThreadsRunsOnTheMainThreadAtTheNextFrameInOrder) {
    host::Engine engine;
    BillingCallbackDispatcher& dispatcher = BillingCallbackDispatcher::EnsureInstance();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<int> ran;
    std::thread library([&] {
        for (int i = 0; i < 5; ++i)
            dispatcher.Enqueue([&ran, &main, i] {
                EXPECT_EQ(std::this_thread::get_id(), main);
                ran.push_back(i);
            });
        dispatcher.Enqueue(nullptr); // ignored
    });
    library.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
    engine.Step(1.f / 60);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(BillingCallbackDispatcher, WorkThatThrowsStopsThisFramesDrainingAndTheRestRunsNext) {
    host::Engine engine;
    host::LogCapture log;
    BillingCallbackDispatcher& dispatcher = BillingCallbackDispatcher::EnsureInstance();
    std::vector<std::string> ran;
    dispatcher.Enqueue([&] { ran.push_back("first"); });
    dispatcher.Enqueue([&]() -> void { throw std::runtime_error("listener broke"); });
    dispatcher.Enqueue([&] { ran.push_back("after"); });
    engine.Step(1.f / 60);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_TRUE(log.Contains("BillingCallbackDispatcher: callback failed: listener broke"));
    engine.Step(1.f / 60);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after"}));
}
