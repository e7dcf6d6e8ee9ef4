// Clock: the engine's time. Advanced once at the start of every frame by the real time that
// passed; game time is that time capped and scaled, so a long stall or a pause (time scale 0)
// does not make the game jump.
#pragma once

#include <algorithm>

namespace host {

struct Clock {
    // How far short of a due time still counts as reached: float steps and float delays do
    // not add up exactly (three steps of 0.1f fall short of 0.3f).
    static constexpr double Slack = 1e-5;
    float deltaTime = 0;         // scaled, capped at maximumDeltaTime
    float unscaledDeltaTime = 0; // as fed
    double time = 0;             // scaled game time since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    float timeScale = 1;
    float maximumDeltaTime = 1.f / 3.f;
    int targetFrameRate = -1;
    long long frameCount = 0;

    // The clock phase of a frame; dt is the real time that passed, in seconds.
    void Advance(float dt) {
        if (dt < 0) dt = 0;
        frameCount += 1;
        unscaledDeltaTime = dt;
        unscaledTime += dt;
        realtimeSinceStartup += dt;
        deltaTime = std::min(dt, maximumDeltaTime) * timeScale;
        time += deltaTime;
    }
};

} // namespace host
