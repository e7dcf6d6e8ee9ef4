// Engine: one world, and the frame loop that runs it. Tests create as many engines as they
// like; the one most recently created (or made current, or stepping) is Engine::Current(),
// which the static helpers use. The engine owns its parts and delegates to them:
//   World (engine/World.h)           objects, with their ObjectIndex (names, tags, types)
//                                    and their Lifecycle (wake, enable, start, update lists)
//   Templates (engine/Templates.h)   factories and live objects to copy
//   Scenes (engine/Scenes.h)         scene builders, and the load asked for
//   Clock (time/Clock.h)             frame count, game and real time
//   DelayedCalls (time/DelayedCalls.h), FrameTasks (time/FrameTasks.h)
//   MessageQueue (engine/Messages.h) messages to named objects from other threads
//   Services (engine/Services.h)     per-engine services and their phase hooks
//
// The frame, Step(dt), runs these phases in order:
//   1. Clock      — frameCount += 1; unscaled time += dt; game time += min(dt, 1/3 s) · timeScale.
//   2. Input      — messages from other threads, then the Input phase hooks
//                   (keys down this frame; pointer presses to the interface, then to tap targets).
//   3. Start      — Start() of every component enabled before this phase that has not started.
//   4. Update     — Update() of started, active, enabled components, in the order they were
//                   enabled.
//   5. LateUpdate — likewise.
//   6. Delayed calls that are due, in order of due time (then order of scheduling).
//   7. Frame tasks whose wait is over, in order of starting.
//   8. Tweens      (the Tweens phase hooks).
//   9. Layout      (the Layout phase hooks: interface layout, render state), then the
//                  EndOfFrame hooks.
//  10. Destruction — memory of objects destroyed this frame is freed; their tasks are dropped.
//  11. Scene load  — a scene asked for by LoadScene replaces every non-persistent object.
// Work created during a phase (a component, a delayed call due at once, a task's wait)
// is first run in the next frame.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/Math.h"
#include "host/engine/Messages.h"
#include "host/engine/Scenes.h"
#include "host/engine/Services.h"
#include "host/engine/Templates.h"
#include "host/engine/World.h"
#include "host/objects/GameObject.h"
#include "host/time/Clock.h"
#include "host/time/DelayedCalls.h"
#include "host/time/FrameTasks.h"

namespace host {

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();
    void MakeCurrent();

    // The frame loop. dt is the real time that passed, in seconds.
    void Step(float dt);
    void RunFor(float seconds, float dt = 1.f / 60.f);
    // Steps until done() holds (checked after each frame) or maxSeconds pass; true when done.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds, float dt = 1.f / 60.f);
    long long FrameCount() const { return clock_.frameCount; }
    Clock& Time() { return clock_; }
    const Clock& Time() const { return clock_; }

    // Objects.
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr) {
        return world_.Create(name, parent);
    }
    void Destroy(GameObject* object);
    void Destroy(Component* component) { world_.Destroy(component); }
    // Destroys after `delay` seconds of game time.
    void Destroy(GameObject* object, float delay);
    void DontDestroyOnLoad(GameObject* object) { world_.DontDestroyOnLoad(object); }
    GameObject* Find(const std::string& name) const { return world_.index().FindActive(name); }
    GameObject* FindIncludingInactive(const std::string& name) const {
        return world_.index().FindAny(name);
    }
    GameObject* FindWithTag(const std::string& tag) const {
        return world_.index().FindActiveWithTag(tag);
    }
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const {
        return world_.index().ActiveWithTag(tag);
    }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    size_t ObjectCount() const { return world_.Count(); }
    // Calls visit(T*) for every live component that is a T, until it returns false.
    template <class T, class F> void VisitComponentsOf(F&& visit) const {
        world_.index().VisitComponentsOf<T>(std::forward<F>(visit));
    }
    std::vector<GameObject*> RootObjects() const { return world_.Roots(); }

    // Templates.
    void RegisterTemplate(const std::string& path, TemplateFactory factory) {
        templates_.Register(path, std::move(factory));
    }
    bool HasTemplate(const std::string& path) const { return templates_.Has(path); }
    // A copy of the template at a world position and rotation under `parent` (or at the root).
    // The copy is named after the template's root followed by "(Clone)". Returns nullptr,
    // with an error logged, for an unknown template.
    GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    // The same, named `name` instead of "(Clone)" from the start (builders that name each
    // piece by its place, so it is indexed once).
    GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent,
                            const std::string& name);
    // A copy that keeps the original's local position, rotation and scale.
    GameObject* Instantiate(const Template& t, Transform* parent = nullptr);

    // Scenes, by name and by build index (the order of registration).
    void RegisterScene(const std::string& name, SceneBuilder build) {
        scenes_.Register(name, std::move(build));
    }
    // Replaces the scene after the current frame. False for an unknown scene.
    bool LoadScene(const std::string& name) { return scenes_.Request(name); }
    bool LoadScene(int buildIndex) { return scenes_.Request(buildIndex); }
    const std::string& ActiveSceneName() const { return scenes_.ActiveName(); }
    int ActiveSceneIndex() const { return scenes_.ActiveIndex(); }
    int SceneCount() const { return scenes_.Count(); }

    // Messages to a named object from any thread; delivered at the start of the next frame
    // to every component of the object that registered the method.
    void SendMessage(const std::string& objectName, const std::string& method,
                     const std::string& argument) {
        messages_.Post(objectName, method, argument);
    }

    // Hooks that run in a phase of every frame (services register them).
    void OnPhase(FramePhase phase, std::function<void()> hook) {
        services_.OnPhase(phase, std::move(hook));
    }

    // Services: one instance of S per engine, made on first use (S(Engine&) or S()).
    template <class S> S& Service() { return services_.Get<S>(*this); }
    template <class S> S* FindService() const { return services_.Find<S>(); }

    // The asset root (text resources, levels, fonts, sounds).
    const std::filesystem::path& AssetRoot() const { return assetRoot_; }
    void SetAssetRoot(std::filesystem::path root) { assetRoot_ = std::move(root); }

    // Delayed calls and frame tasks (used by Component).
    void ScheduleInvoke(Component* target, const std::string& method, float delay, float period) {
        delayedCalls_.Schedule(target, method, delay, period);
    }
    void CancelInvokes(Component* target, const std::string* method) {
        delayedCalls_.Cancel(target, method);
    }
    bool IsInvoking(const Component* target, const std::string* method) const {
        return delayedCalls_.IsPending(target, method);
    }
    TaskHandle StartTask(Component* runner, Task task);
    void StopTasks(const Component* runner) { frameTasks_.StopAll(runner); }

  private:
    friend class GameObject;
    friend class Component;

    ObjectIndex& index() { return world_.index(); }
    Lifecycle& lifecycle() { return world_.lifecycle(); }
    void FreeDestroyed();
    void LoadRequestedScene();

    Clock clock_;
    std::filesystem::path assetRoot_;
    World world_{*this};
    Templates templates_{world_};
    Scenes scenes_;
    DelayedCalls delayedCalls_{clock_};
    FrameTasks frameTasks_{clock_};
    MessageQueue messages_;
    Services services_;
};

template <class T> T* Engine::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    VisitComponentsOf<T>([&](T* t) {
        if (!includeInactive && !t->gameObject()->activeInHierarchy()) return true;
        found = t;
        return false;
    });
    return found;
}

template <class T> std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    VisitComponentsOf<T>([&](T* t) {
        if (includeInactive || t->gameObject()->activeInHierarchy()) out.push_back(t);
        return true;
    });
    return out;
}

// Static shortcuts to the current engine, for call sites that read like game code.
namespace Time {
inline float deltaTime() {
    return Engine::Current().Time().deltaTime;
}
inline float unscaledDeltaTime() {
    return Engine::Current().Time().unscaledDeltaTime;
}
inline float time() {
    return float(Engine::Current().Time().time);
}
inline float realtimeSinceStartup() {
    return float(Engine::Current().Time().realtimeSinceStartup);
}
inline float timeScale() {
    return Engine::Current().Time().timeScale;
}
inline void SetTimeScale(float s) {
    Engine::Current().Time().timeScale = s;
}
inline long long frameCount() {
    return Engine::Current().Time().frameCount;
}
} // namespace Time

inline GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation,
                               Transform* parent = nullptr) {
    return Engine::Current().Instantiate(t, position, rotation, parent);
}
inline GameObject* Instantiate(const Template& t, Transform* parent = nullptr) {
    return Engine::Current().Instantiate(t, parent);
}
inline void Destroy(GameObject* g) {
    Engine::Current().Destroy(g);
}
inline void Destroy(Component* c) {
    Engine::Current().Destroy(c);
}

} // namespace host
