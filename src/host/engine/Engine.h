// Engine: one world. It owns every object, the name and tag index, the clock, delayed
// calls, frame tasks, templates, scenes and the services (input, audio, tweens, …).
// Tests create as many engines as they like; the one most recently created (or made
// current, or stepping) is Engine::Current(), which the static helpers use.
//
// The frame, Step(dt), runs these phases in order:
//   1. Clock      — frameCount += 1; unscaled time += dt; game time += min(dt, 1/3 s) · timeScale.
//   2. Input      — messages from other threads, then the Input phase hooks
//                   (keys down this frame; pointer presses to the interface, then to tap targets).
//   3. Start      — Start() of every component enabled before this phase that has not started.
//   4. Update     — Update() of started, active, enabled components, in the order they were
//   enabled.
//   5. LateUpdate — likewise.
//   6. Delayed calls that are due, in order of due time (then order of scheduling).
//   7. Frame tasks whose wait is over, in order of starting.
//   8. Tweens      (the Tweens phase hooks).
//   9. Layout      (the Layout phase hooks: interface layout, render state).
//  10. Destruction — memory of objects destroyed this frame is freed; their tasks are dropped.
//  11. Scene load  — a scene asked for by LoadScene replaces every non-persistent object.
// Work created during a phase (a component, a delayed call due at once, a task's wait)
// is first run in the next frame.
#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "host/Math.h"
#include "host/objects/GameObject.h"
#include "host/time/Task.h"

namespace host {

enum class FramePhase { Input, Tweens, Layout, EndOfFrame };

struct TimeState {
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
};

// A template: a factory registered by path, or a live object to copy.
struct Template {
    std::string path;
    Ref<GameObject> live;
    Template() = default;
    Template(std::string p) : path(std::move(p)) {}
    Template(const char* p) : path(p) {}
    Template(GameObject* g) : live(g) {}
    explicit operator bool() const { return !path.empty() || bool(live); }
};

using TemplateFactory = std::function<void(GameObject& root)>;
using SceneBuilder = std::function<void()>;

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
    long long FrameCount() const { return time_.frameCount; }
    TimeState& Time() { return time_; }
    const TimeState& Time() const { return time_; }

    // Objects.
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Destroys after `delay` seconds of game time.
    void Destroy(GameObject* object, float delay);
    void DontDestroyOnLoad(GameObject* object);
    GameObject* Find(const std::string& name) const;
    GameObject* FindIncludingInactive(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    size_t ObjectCount() const { return objects_.size(); }
    // Calls visit(T*) for every live component that is a T, until it returns false.
    template <class T, class F> void VisitComponentsOf(F&& visit) const;
    std::vector<GameObject*> RootObjects() const;

    // Templates.
    void RegisterTemplate(const std::string& path, TemplateFactory factory);
    bool HasTemplate(const std::string& path) const;
    // A copy of the template at a world position and rotation under `parent` (or at the root).
    // The copy is named after the template's root followed by "(Clone)". Returns nullptr,
    // with an error logged, for an unknown template.
    GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    // A copy that keeps the original's local position, rotation and scale.
    GameObject* Instantiate(const Template& t, Transform* parent = nullptr);

    // Scenes, by name and by build index (the order of registration).
    void RegisterScene(const std::string& name, SceneBuilder build);
    // Replaces the scene after the current frame. False for an unknown scene.
    bool LoadScene(const std::string& name);
    bool LoadScene(int buildIndex);
    const std::string& ActiveSceneName() const { return activeScene_; }
    int ActiveSceneIndex() const;
    int SceneCount() const { return int(scenes_.size()); }

    // Messages to a named object from any thread; delivered at the start of the next frame
    // to every component of the object that registered the method.
    void SendMessage(const std::string& objectName, const std::string& method,
                     const std::string& argument);

    // Hooks that run in a phase of every frame (services register them).
    void OnPhase(FramePhase phase, std::function<void()> hook);

    // Services: one instance of S per engine, made on first use (S(Engine&) or S()).
    template <class S> S& Service();
    template <class S> S* FindService() const;

    // The asset root (text resources, levels, fonts, sounds).
    const std::filesystem::path& AssetRoot() const { return assetRoot_; }
    void SetAssetRoot(std::filesystem::path root) { assetRoot_ = std::move(root); }

    // Delayed calls (used by Component).
    void ScheduleInvoke(Component* target, const std::string& method, float delay, float period);
    void CancelInvokes(Component* target, const std::string* method);
    TaskHandle StartTask(Component* runner, Task task);

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct InvokeEntry {
        double due;
        unsigned long long seq;
        Ref<Component> target;
        std::string method;
        float period; // < 0: once
        bool cancelled = false;
    };
    struct Message {
        std::string object, method, argument;
    };

    void IndexComponent(Component* c);
    void UnindexComponent(Component* c);
    void IndexName(GameObject* g);
    void UnindexName(GameObject* g);
    void IndexTag(GameObject* g);
    void UnindexTag(GameObject* g);
    void Awaken(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void FlushPendingAwake();
    void RunStart();
    void RunUpdates(std::vector<Component*>& list, bool late);
    void RunInvokes();
    void RunTasks();
    void DeliverMessages();
    void FreeDestroyed();
    void DoSceneLoad();
    void DestroyTree(GameObject* g, std::vector<GameObject*>& order);
    GameObject* CloneTree(GameObject* original, Transform* parent);
    GameObject* BuildFromFactory(const std::string& path, Transform* parent);
    void RunHooks(FramePhase phase);

    TimeState time_;
    std::filesystem::path assetRoot_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> destroyedObjects_;
    std::vector<std::unique_ptr<Component>> destroyedComponents_;
    // Objects by name and by tag, each key's objects linked in the order they were indexed:
    // adding and removing are O(1) however many objects share a name or a tag.
    struct Bucket {
        GameObject* head = nullptr;
        GameObject* tail = nullptr;
    };
    using Index = std::unordered_map<std::string, Bucket>;
    static void Link(Index& index, const std::string& key, GameObject* g, int which);
    static void Unlink(Index& index, const std::string& key, GameObject* g, int which);
    static GameObject* FirstActive(const Index& index, const std::string& key, int which);
    Index byName_;
    Index byTag_;

    std::unordered_map<std::type_index, std::vector<Component*>> byType_;
    std::vector<Component*> updates_, lateUpdates_;
    size_t updateHoles_ = 0, lateUpdateHoles_ = 0;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> pendingAwake_;
    int buildDepth_ = 0;

    std::vector<InvokeEntry> invokes_; // a min-heap on (due, seq)
    unsigned long long invokeSeq_ = 0;
    std::vector<std::shared_ptr<TaskRoot>> tasks_;

    std::unordered_map<std::string, TemplateFactory> templates_;
    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    std::string activeScene_;
    int pendingScene_ = -1;

    std::mutex messageMutex_;
    std::vector<Message> messages_;

    std::vector<std::pair<FramePhase, std::function<void()>>> hooks_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::shared_ptr<void>> serviceOrder_;
    bool tearingDown_ = false;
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

template <class T, class F> void Engine::VisitComponentsOf(F&& visit) const {
    // Every live component is listed under its own type; a list whose type is a T holds
    // only Ts, so each list is tested once, not each component.
    for (const auto& [type, list] : byType_) {
        if (list.empty() || !dynamic_cast<T*>(list.front())) continue;
        for (Component* c : list)
            if (!visit(dynamic_cast<T*>(c))) return;
    }
}

template <class S> S& Engine::Service() {
    auto it = services_.find(typeid(S));
    if (it != services_.end()) return *static_cast<S*>(it->second.get());
    std::shared_ptr<S> s;
    if constexpr (std::is_constructible_v<S, Engine&>)
        s = std::make_shared<S>(*this);
    else
        s = std::make_shared<S>();
    services_[typeid(S)] = s;
    serviceOrder_.push_back(s);
    return *s;
}

template <class S> S* Engine::FindService() const {
    auto it = services_.find(typeid(S));
    return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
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
