/*
 * Keeps one engine's device state and passes application notices to its components. The culture is
 * worked out once, in the constructor; vibration and quit requests are stored for others to read,
 * and the three Send methods share Broadcast.
 */
#include "host/device/Device.h"

#include <cstdlib>

#include "host/engine/Engine.h"

namespace host {

namespace {
std::string LocaleFromEnvironment() {
    // The first non-empty variable wins, so LC_ALL overrides the other two.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "";
}
} // namespace

Device::Device(Engine& engine)
    : cultureName(CultureFromLocale(LocaleFromEnvironment())), engine_(engine) {}

Device& Device::Of(Engine& engine) {
    return engine.Service<Device>();
}

Device& Device::Current() {
    return Of(Engine::Current());
}

std::string Device::CultureFromLocale(const std::string& locale) {
    // "de_DE@euro" becomes "de_DE" and then "de-DE"; "C.UTF-8" is cut to "C" and so gives "en-US".
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return "en-US";
    for (char& c : base)
        if (c == '_') c = '-';
    return base;
}

void Device::Vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    vibrations.push_back(milliseconds);
    if (vibrateBackend) vibrateBackend(milliseconds);
}

void Device::Quit() {
    quitRequested = true;
}

template <class Fn> void Device::Broadcast(Fn fn) {
    // Collect first: a handler may create or destroy objects.
    std::vector<Ref<Component>> receivers;
    for (GameObject* root : engine_.RootObjects())
        for (Component* c : root->GetComponentsInChildren<Component>())
            receivers.emplace_back(c);
    // Each reference is resolved and its object's activity tested just before the call, so what
    // earlier handlers destroyed or deactivated is skipped.
    for (auto& r : receivers)
        if (Component* c = r.get(); c && c->gameObject()->activeInHierarchy()) fn(*c);
}

void Device::SendPause(bool paused) {
    Broadcast([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Device::SendFocus(bool focused) {
    Broadcast([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Device::SendQuit() {
    Broadcast([](Component& c) { c.OnApplicationQuit(); });
}

} // namespace host
