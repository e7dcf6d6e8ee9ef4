// Device: what the phone tells the game and what the game asks of it — culture name,
// package identifier, vibration (recorded, and forwarded to a backend when there is one),
// keep-running flag, quit, and the application notices (pause, focus, quit) that reach every
// component of an active object through its OnApplication… hooks. One per engine.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

class Engine;

class Device {
  public:
    explicit Device(Engine& engine);
    static Device& Of(Engine& engine);
    static Device& Current();

    std::string cultureName; // "en-US", from the locale settings
    std::string packageIdentifier = "com.tangle.game";
    bool runInBackground = false;
    bool quitRequested = false;
    std::vector<int> vibrations; // every vibration, in milliseconds
    std::function<void(int milliseconds)> vibrateBackend;

    // One vibration of the device's default strength; it does not cancel a running one.
    void Vibrate(int milliseconds);
    // Asks the program to end (the desktop loop watches quitRequested).
    void Quit();

    void SendPause(bool paused);
    void SendFocus(bool focused);
    // OnApplicationQuit on every component.
    void SendQuit();

    // "en_US.UTF-8" → "en-US"; "C", "POSIX" and empty → "en-US".
    static std::string CultureFromLocale(const std::string& locale);

  private:
    template <class Fn> void Broadcast(Fn fn);
    Engine& engine_;
};

} // namespace host
