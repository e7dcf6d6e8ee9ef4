// A headless world for the online client's tests: an engine, a runner object, an in-memory
// preference store and an ephemeral secure storage (the engine's defaults), a real HTTP
// transport, and a loop that steps frames until a condition holds, sleeping on the
// transport's sockets between frames instead of spinning.
#pragma once

#include <chrono>
#include <functional>

#include "bus/network/HttpNetworkClient.h"
#include "host/engine/Engine.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace testing_client {

class Runner : public host::ComponentOf<Runner> {};

struct ClientWorld {
    host::Engine engine;
    Bus::HttpNetworkClient transport;
    host::GameObject* runnerObject = host::GameObject::Create("Runner");
    Runner* runner = runnerObject->AddComponent<Runner>();

    // Steps frames until done() holds or `realSeconds` of wall time pass; true when done.
    bool Pump(const std::function<bool()>& done, double realSeconds = 10) {
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine.Step(1.f / 60.f);
            transport.WaitForActivity(5);
        }
        return true;
    }
};

} // namespace testing_client
