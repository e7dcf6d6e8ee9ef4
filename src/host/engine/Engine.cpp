/*
 * Runs the frame and keeps track, per thread, of which engine the static helpers reach. Entry
 * points that may run game code hold a CurrentScope, so that code sees the engine it belongs to.
 * Destruction during a frame is split: objects are marked through the world, then freed near the
 * end of Step, before a requested scene is built.
 */
#include "host/engine/Engine.h"

#include <algorithm>
#include <cstdlib>

#include "host/Log.h"

namespace host {

namespace {
// Being thread-local, this is null on a thread until an engine is created, stepped or made current
// there.
thread_local Engine* current = nullptr;
// Live engines in order of creation: when the current one goes, the newest left takes over.
thread_local std::vector<Engine*> liveEngines;

// Keeps the engine current while it runs a frame, even if another was made current since.
struct CurrentScope {
    Engine* saved;
    explicit CurrentScope(Engine* e) : saved(current) { current = e; }
    // Restores unconditionally, so a MakeCurrent() called inside the scope lasts only until the
    // scope ends.
    ~CurrentScope() { current = saved; }
};
} // namespace

Engine::Engine() {
    liveEngines.push_back(this);
    current = this;
}

Engine::~Engine() {
    CurrentScope scope(this);
    scenes_.TakeRequest();
    // Destroy from the roots so every OnDisable/OnDestroy runs while services still exist.
    world_.DestroyAll();
    // Tasks and delayed calls refer to components, so they go before the objects' memory does.
    frameTasks_.Clear();
    delayedCalls_.Clear();
    world_.FreeAll();
    services_.Clear();
    liveEngines.erase(std::remove(liveEngines.begin(), liveEngines.end(), this), liveEngines.end());
    Engine* successor = liveEngines.empty() ? nullptr : liveEngines.back();
    if (current == this) current = successor;
    // The scope's destructor runs after this body and would bring back a pointer to the dead
    // engine. Destroying the current engine B while A lives therefore changes saved from B to A.
    if (scope.saved == this) scope.saved = successor;
}

Engine& Engine::Current() {
    if (!current) {
        Log::Error("No engine is current");
        std::abort();
    }
    return *current;
}

Engine* Engine::CurrentOrNull() {
    return current;
}

void Engine::MakeCurrent() {
    current = this;
}

void Engine::Step(float dt) {
    CurrentScope scope(this);
    clock_.Advance(dt);
    messages_.Deliver(world_.index());
    services_.RunPhase(FramePhase::Input);
    Lifecycle& lifecycle = world_.lifecycle();
    lifecycle.RunStart();
    lifecycle.RunUpdates();
    lifecycle.RunLateUpdates();
    delayedCalls_.RunDue();
    frameTasks_.ResumeReady();
    services_.RunPhase(FramePhase::Tweens);
    services_.RunPhase(FramePhase::Layout);
    services_.RunPhase(FramePhase::EndOfFrame);
    FreeDestroyed();
    LoadRequestedScene();
}

void Engine::RunFor(float seconds, float dt) {
    // Rounds to the nearest whole frame: 0.1 s at dt 0.03 is 3 frames. dt must not be zero.
    int frames = int(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i)
        Step(dt);
}

bool Engine::RunUntil(const std::function<bool()>& done, float maxSeconds, float dt) {
    int frames = int(maxSeconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) {
        // Tested before stepping, so a condition that already holds runs no frame; the test after
        // the loop covers the last one.
        if (done()) return true;
        Step(dt);
    }
    return done();
}

void Engine::FreeDestroyed() {
    // Ended tasks are dropped while the objects they ran on are still in memory.
    frameTasks_.DropEnded();
    world_.FreeDestroyed();
}

void Engine::LoadRequestedScene() {
    int index = scenes_.TakeRequest();
    // A negative index means no load was requested.
    if (index < 0) return;
    world_.DestroyNonPersistent();
    FreeDestroyed();
    scenes_.Build(index);
}

void Engine::Destroy(GameObject* object) {
    CurrentScope scope(this);
    world_.Destroy(object);
}

namespace {
// Destroys its object when its delayed call comes.
class DelayedDestroy : public ComponentOf<DelayedDestroy> {
  public:
    // The name must match the string that Engine::Destroy passes to ScheduleInvoke.
    DelayedDestroy() { Method("Run", &DelayedDestroy::Run); }
    void Run() { engine().Destroy(gameObject()); }
};
} // namespace

// Null and already destroyed objects are ignored, and a delay of zero or less destroys at once.
// Otherwise a helper component on the object itself carries the delayed call.
void Engine::Destroy(GameObject* object, float delay) {
    if (!object || object->destroyed_) return;
    if (delay <= 0) return Destroy(object);
    auto* d = object->AddComponent<DelayedDestroy>();
    ScheduleInvoke(d, "Run", delay, -1);
}

GameObject* Engine::Instantiate(const Template& t, Transform* parent) {
    CurrentScope scope(this);
    return templates_.Instantiate(t, parent);
}

GameObject* Engine::Instantiate(const Template& t, Vec3 position, Quat rotation,
                                Transform* parent) {
    CurrentScope scope(this);
    return templates_.Instantiate(t, position, rotation, parent);
}

GameObject* Engine::Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent,
                                const std::string& name) {
    CurrentScope scope(this);
    return templates_.Instantiate(t, position, rotation, parent, name);
}

TaskHandle Engine::StartTask(Component* runner, Task task) {
    CurrentScope scope(this);
    return frameTasks_.Start(runner, std::move(task));
}

} // namespace host
