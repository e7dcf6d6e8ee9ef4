/*
 * Sends simulated platform notices through a device object obtained from an engine and compares
 * the effects with exact expected lists. Components append each pause, focus and quit notice to a
 * journal, so one comparison covers which receivers were reached and in what order. The remaining
 * tests read state kept on the device, such as recorded vibrations and the quit flag, or call the
 * locale conversion, which needs no engine.
 */
#include <gtest/gtest.h>

#include "host/device/Device.h"
#include "host/engine/Engine.h"

using namespace host;

namespace {

struct Listener : ComponentOf<Listener> {
    // Must be set before the first notice arrives, because the handlers dereference it without a
    // check.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    void OnApplicationPause(bool paused) override {
        journal->push_back(label + (paused ? ".paused" : ".resumed"));
    }
    void OnApplicationFocus(bool focused) override {
        journal->push_back(label + (focused ? ".focused" : ".unfocused"));
    }
    void OnApplicationQuit() override { journal->push_back(label + ".quit"); }
};

} // namespace

TEST(Device, NoticesReachEveryComponentOfActiveObjects) {
    Engine engine;
    std::vector<std::string> journal;
    auto add = [&](const std::string& label, Transform* parent = nullptr) {
        auto* l = GameObject::Create(label, parent)->AddComponent<Listener>();
        l->journal = &journal;
        l->label = label;
        return l;
    };
    auto* root = add("root");
    add("child", root->transform());
    add("disabled")->SetEnabled(false); // a disabled component still hears the device
    // The object is inactive, not just its component, so "hidden" appears nowhere in the expected
    // journal.
    add("hidden")->gameObject()->SetActive(false);
    auto& device = Device::Of(engine);
    device.SendPause(true);
    device.SendFocus(false);
    device.SendPause(false);
    device.SendQuit();
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "root.paused", "child.paused", "disabled.paused", "root.unfocused",
                           "child.unfocused", "disabled.unfocused", "root.resumed", "child.resumed",
                           "disabled.resumed", "root.quit", "child.quit", "disabled.quit"}));
}

TEST(Device, AHandlerMayDestroyAnotherReceiver) {
    struct Destroyer : ComponentOf<Destroyer> {
        Ref<GameObject> victim;
        // Runs while the pause is still being delivered, so the send loop must cope with a later
        // receiver vanishing.
        void OnApplicationPause(bool) override { Destroy(victim.get()); }
    };
    Engine engine;
    std::vector<std::string> journal;
    auto* first = GameObject::Create("first")->AddComponent<Destroyer>();
    auto* second = GameObject::Create("second")->AddComponent<Listener>();
    second->journal = &journal;
    first->victim = second->gameObject();
    Device::Of(engine).SendPause(true);
    EXPECT_TRUE(journal.empty());
}

TEST(Device, VibrationsAreRecordedAndForwarded) {
    Engine engine;
    auto& device = Device::Current();
    std::vector<int> forwarded;
    // No backend is installed yet, so 50 is recorded but never forwarded; 70 later reaches both
    // lists.
    device.Vibrate(50);
    device.vibrateBackend = [&](int ms) { forwarded.push_back(ms); };
    device.Vibrate(70);
    device.Vibrate(0); // nothing to do
    EXPECT_EQ(device.vibrations, (std::vector<int>{50, 70}));
    EXPECT_EQ(forwarded, std::vector<int>{70});
}

TEST(Device, QuitIsARequestTheProgramReads) {
    Engine engine;
    EXPECT_FALSE(Device::Current().quitRequested);
    Device::Current().Quit();
    EXPECT_TRUE(Device::Current().quitRequested);
    EXPECT_EQ(Device::Current().packageIdentifier, "com.tangle.game");
}

TEST(Device, CultureNameFromTheLocale) {
    // The encoding and modifier after the dot are dropped and the underscore becomes a hyphen.
    // Locales that name no language, including the empty one, give en-US.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "en-US"}, {"de_DE", "de-DE"}, {"pt_BR.UTF-8@euro", "pt-BR"}, {"fr", "fr"},
        {"C", "en-US"},           {"POSIX", "en-US"}, {"C.UTF-8", "en-US"},          {"", "en-US"}};
    for (auto [locale, culture] : cases)
        EXPECT_EQ(Device::CultureFromLocale(locale), culture) << locale;
}
