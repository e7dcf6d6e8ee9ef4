#include "host/engine/Engine.h"

#include <algorithm>

#include "host/Log.h"

namespace host {

namespace {
thread_local Engine* current = nullptr;
// Live engines in order of creation: when the current one goes, the newest left takes over.
thread_local std::vector<Engine*> liveEngines;

// Keeps the engine current while it runs a frame, even if another was made current since.
struct CurrentScope {
    Engine* saved;
    explicit CurrentScope(Engine* e) : saved(current) { current = e; }
    ~CurrentScope() { current = saved; }
};

// Runs one piece of game code; an exception it throws is logged and the frame goes on, so
// one faulty component cannot stop the world.
template <class F> void Guarded(const char* what, const Component* c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + what + " of " +
                   (c && c->gameObject() ? c->gameObject()->name() : std::string("<engine>")) +
                   ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Unknown exception in ") + what + " of " +
                   (c && c->gameObject() ? c->gameObject()->name() : std::string("<engine>")));
    }
}

bool Later(const auto& a, const auto& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
} // namespace

Engine::Engine() {
    liveEngines.push_back(this);
    current = this;
}

Engine::~Engine() {
    CurrentScope scope(this);
    tearingDown_ = true;
    pendingScene_ = -1;
    // Destroy from the roots so every OnDisable/OnDestroy runs while services still exist.
    for (GameObject* root : RootObjects())
        Destroy(root);
    tasks_.clear();
    invokes_.clear();
    destroyedComponents_.clear();
    destroyedObjects_.clear();
    objects_.clear();
    hooks_.clear();
    services_.clear();
    while (!serviceOrder_.empty())
        serviceOrder_.pop_back();
    liveEngines.erase(std::remove(liveEngines.begin(), liveEngines.end(), this), liveEngines.end());
    Engine* successor = liveEngines.empty() ? nullptr : liveEngines.back();
    if (current == this) current = successor;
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

// ---------------------------------------------------------------- frame loop

void Engine::Step(float dt) {
    CurrentScope scope(this);
    if (dt < 0) dt = 0;
    time_.frameCount += 1;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.realtimeSinceStartup += dt;
    time_.deltaTime = std::min(dt, time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;

    DeliverMessages();
    RunHooks(FramePhase::Input);
    RunStart();
    RunUpdates(updates_, false);
    RunUpdates(lateUpdates_, true);
    RunInvokes();
    RunTasks();
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Layout);
    RunHooks(FramePhase::EndOfFrame);
    FreeDestroyed();
    DoSceneLoad();
}

void Engine::RunFor(float seconds, float dt) {
    int frames = int(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i)
        Step(dt);
}

bool Engine::RunUntil(const std::function<bool()>& done, float maxSeconds, float dt) {
    int frames = int(maxSeconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        Step(dt);
    }
    return done();
}

void Engine::RunHooks(FramePhase phase) {
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].first == phase) {
            auto hook = hooks_[i].second; // a hook may register another
            Guarded("a frame hook", nullptr, hook);
        }
}

void Engine::OnPhase(FramePhase phase, std::function<void()> hook) {
    hooks_.emplace_back(phase, std::move(hook));
}

void Engine::RunStart() {
    std::vector<Ref<Component>> batch;
    batch.swap(startQueue_);
    for (auto& ref : batch) {
        Component* c = ref.get();
        if (!c) continue;
        c->queuedForStart_ = false;
        if (c->started_) continue;
        if (!c->isActiveAndEnabled()) continue; // queued again when enabled
        c->started_ = true;
        Guarded("Start", c, [c] { c->Start(); });
    }
}

void Engine::RunUpdates(std::vector<Component*>& list, bool late) {
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->started_) continue;
        if (late)
            Guarded("LateUpdate", c, [c] { c->LateUpdate(); });
        else
            Guarded("Update", c, [c] { c->Update(); });
    }
    size_t& holes = late ? lateUpdateHoles_ : updateHoles_;
    if (holes > 64 && holes * 2 > list.size()) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            (late ? list[r]->lateUpdateSlot_ : list[r]->updateSlot_) = int(w);
            list[w++] = list[r];
        }
        list.resize(w);
        holes = 0;
    }
}

// ---------------------------------------------------------------- lifecycle

void Engine::Awaken(Component* c) {
    if (c->awoken_) return;
    c->awoken_ = true;
    c->Awake();
}

void Engine::EnableComponent(Component* c) {
    if (c->enabledCalled_ || !c->IsAlive()) return;
    c->enabledCalled_ = true;
    if (c->wantsUpdate_) {
        c->updateSlot_ = int(updates_.size());
        updates_.push_back(c);
    }
    if (c->wantsLateUpdate_) {
        c->lateUpdateSlot_ = int(lateUpdates_.size());
        lateUpdates_.push_back(c);
    }
    if (!c->started_ && !c->queuedForStart_) {
        c->queuedForStart_ = true;
        startQueue_.push_back(c);
    }
    c->OnEnable();
}

void Engine::DisableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    if (c->updateSlot_ >= 0) {
        updates_[size_t(c->updateSlot_)] = nullptr;
        c->updateSlot_ = -1;
        ++updateHoles_;
    }
    if (c->lateUpdateSlot_ >= 0) {
        lateUpdates_[size_t(c->lateUpdateSlot_)] = nullptr;
        c->lateUpdateSlot_ = -1;
        ++lateUpdateHoles_;
    }
    c->OnDisable();
}

void Engine::FlushPendingAwake() {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingAwake_);
    for (auto& ref : batch) {
        Component* c = ref.get();
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        Awaken(c);
        if (c->IsAlive() && c->enabled_ && c->gameObject()->activeInHierarchy()) EnableComponent(c);
    }
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateObject(const std::string& name, Transform* parent) {
    auto g = std::make_unique<GameObject>(this, name);
    GameObject* raw = g.get();
    raw->slot_ = objects_.size();
    objects_.push_back(std::move(g));
    IndexName(raw);
    IndexTag(raw);
    if (parent) {
        raw->transform_.parent_ = parent;
        parent->children_.push_back(&raw->transform_);
        // Made under an owner that has already left the world: it goes with its owner.
        if (parent->gameObject()->destroyed_) Destroy(raw);
    }
    return raw;
}

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& g : objects_)
        if (!g->destroyed_ && !g->transform_.parent()) out.push_back(g.get());
    return out;
}

void Engine::DestroyTree(GameObject* g, std::vector<GameObject*>& order) {
    if (g->destroyed_) return;
    g->destroyed_ = true;
    order.push_back(g);
    std::vector<Transform*> kids = g->transform_.children();
    for (Transform* k : kids)
        DestroyTree(k->gameObject(), order);
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyed_ || object->engine_ != this) return;
    CurrentScope scope(this);
    std::vector<GameObject*> order;
    DestroyTree(object, order);
    for (GameObject* g : order) {
        std::vector<Component*> comps;
        for (auto& c : g->components_)
            comps.push_back(c.get());
        for (Component* c : comps)
            if (c->IsAlive() && c->enabledCalled_) DisableComponent(c);
        for (Component* c : comps)
            if (c->IsAlive() && c->awoken_) c->OnDestroy();
    }
    object->transform_.Detach();
    for (GameObject* g : order) {
        UnindexName(g);
        UnindexTag(g);
        for (auto& c : g->components_) {
            if (c->IsAlive()) UnindexComponent(c.get());
            c->MarkDead();
        }
        g->MarkDead();
        size_t slot = g->slot_;
        std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
        if (slot + 1 != objects_.size()) {
            objects_[slot] = std::move(objects_.back());
            objects_[slot]->slot_ = slot;
        }
        objects_.pop_back();
        destroyedObjects_.push_back(std::move(owned));
    }
}

void Engine::Destroy(Component* component) {
    if (!component || !component->IsAlive()) return;
    GameObject* g = component->gameObject_;
    if (component->enabledCalled_) DisableComponent(component);
    if (component->awoken_) component->OnDestroy();
    if (component->IsAlive()) UnindexComponent(component);
    component->MarkDead();
    auto& comps = g->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == component) {
            destroyedComponents_.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
}

namespace {
// Destroys its object when its delayed call comes.
class DelayedDestroy : public ComponentOf<DelayedDestroy> {
  public:
    DelayedDestroy() { Method("Run", &DelayedDestroy::Run); }
    void Run() { engine().Destroy(gameObject()); }
};
} // namespace

void Engine::Destroy(GameObject* object, float delay) {
    if (!object || object->destroyed_) return;
    if (delay <= 0) return Destroy(object);
    auto* d = object->AddComponent<DelayedDestroy>();
    ScheduleInvoke(d, "Run", delay, -1);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->transform_.parent()) object->transform_.SetParent(nullptr, true);
    object->persistent_ = true;
}

void Engine::FreeDestroyed() {
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [](const std::shared_ptr<TaskRoot>& t) {
                                    return t->runnerAlive.expired() || t->stopped || t->finished;
                                }),
                 tasks_.end());
    destroyedComponents_.clear();
    destroyedObjects_.clear();
}

// ---------------------------------------------------------------- index

void Engine::Link(Index& index, const std::string& key, GameObject* g, int which) {
    Bucket& b = index[key];
    auto& links = g->links_[which];
    links.prev = b.tail;
    links.next = nullptr;
    if (b.tail)
        b.tail->links_[which].next = g;
    else
        b.head = g;
    b.tail = g;
}

void Engine::Unlink(Index& index, const std::string& key, GameObject* g, int which) {
    auto it = index.find(key);
    if (it == index.end()) return;
    Bucket& b = it->second;
    auto& links = g->links_[which];
    if (!links.prev && b.head != g) return; // not in this bucket
    (links.prev ? links.prev->links_[which].next : b.head) = links.next;
    (links.next ? links.next->links_[which].prev : b.tail) = links.prev;
    links = {};
    if (!b.head) index.erase(it);
}

void Engine::IndexComponent(Component* c) {
    auto& list = byType_[typeid(*c)];
    c->typeSlot_ = long(list.size());
    list.push_back(c);
}

void Engine::UnindexComponent(Component* c) {
    if (c->typeSlot_ < 0) return;
    auto& list = byType_[typeid(*c)];
    size_t slot = size_t(c->typeSlot_);
    if (slot < list.size() && list[slot] == c) {
        list[slot] = list.back();
        list[slot]->typeSlot_ = long(slot);
        list.pop_back();
    }
    c->typeSlot_ = -1;
}

void Engine::IndexName(GameObject* g) {
    Link(byName_, g->name_, g, 0);
}

void Engine::UnindexName(GameObject* g) {
    Unlink(byName_, g->name_, g, 0);
}

void Engine::IndexTag(GameObject* g) {
    Link(byTag_, g->tag_, g, 1);
}

void Engine::UnindexTag(GameObject* g) {
    Unlink(byTag_, g->tag_, g, 1);
}

GameObject* Engine::FirstActive(const Index& index, const std::string& key, int which) {
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    for (GameObject* g = it->second.head; g; g = g->links_[which].next)
        if (g->activeInHierarchy()) return g;
    return nullptr;
}

GameObject* Engine::Find(const std::string& name) const {
    return FirstActive(byName_, name, 0);
}

GameObject* Engine::FindIncludingInactive(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.head;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
    return FirstActive(byTag_, tag, 1);
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* g = it->second.head; g; g = g->links_[1].next)
        if (g->activeInHierarchy()) out.push_back(g);
    return out;
}

// ---------------------------------------------------------------- templates

void Engine::RegisterTemplate(const std::string& path, TemplateFactory factory) {
    templates_[path] = std::move(factory);
}

bool Engine::HasTemplate(const std::string& path) const {
    return templates_.count(path) > 0;
}

GameObject* Engine::BuildFromFactory(const std::string& path, Transform* parent) {
    auto it = templates_.find(path);
    if (it == templates_.end()) return nullptr;
    std::string leaf = path.substr(path.find_last_of('/') + 1);
    GameObject* root = CreateObject(leaf, parent);
    auto factory = it->second; // the factory may register templates itself
    factory(*root);
    return root;
}

GameObject* Engine::CloneTree(GameObject* original, Transform* parent) {
    struct Pair {
        GameObject* from;
        GameObject* to;
    };
    std::vector<Pair> pairs;
    RefRemap remap;
    struct Walk {
        static GameObject* Run(Engine& e, GameObject* src, Transform* parent,
                               std::vector<Pair>& pairs, RefRemap& remap) {
            GameObject* dst = e.CreateObject(src->name_, parent);
            dst->SetTag(src->tag_);
            dst->activeSelf_ = src->activeSelf_;
            dst->transform_.localPosition_ = src->transform_.localPosition_;
            dst->transform_.localRotation_ = src->transform_.localRotation_;
            dst->transform_.localScale_ = src->transform_.localScale_;
            remap.Map(src, dst);
            pairs.push_back({src, dst});
            for (Transform* k : src->transform_.children())
                if (!k->gameObject()->destroyed_)
                    Run(e, k->gameObject(), &dst->transform_, pairs, remap);
            return dst;
        }
    };
    GameObject* copy = Walk::Run(*this, original, parent, pairs, remap);
    std::vector<Component*> made;
    for (auto& p : pairs) {
        for (auto& c : p.from->components_) {
            if (!c->IsAlive()) continue;
            std::unique_ptr<Component> clone = c->Clone();
            if (!clone) {
                Log::Error("Component on " + p.from->name_ + " cannot be copied");
                continue;
            }
            clone->gameObject_ = p.to;
            clone->awoken_ = clone->started_ = clone->enabledCalled_ = false;
            clone->queuedForStart_ = false;
            clone->updateSlot_ = clone->lateUpdateSlot_ = -1;
            remap.Map(c.get(), clone.get());
            made.push_back(clone.get());
            IndexComponent(clone.get());
            p.to->components_.push_back(std::move(clone));
        }
    }
    remap.Apply();
    // Only now: growing pendingAwake_ moves its Refs, and the remap would record those moves.
    pendingAwake_.insert(pendingAwake_.end(), made.begin(), made.end());
    return copy;
}

GameObject* Engine::Instantiate(const Template& t, Transform* parent) {
    CurrentScope scope(this);
    ++buildDepth_;
    GameObject* root = nullptr;
    if (t.live) {
        root = CloneTree(t.live.get(), parent);
    } else if (!t.path.empty()) {
        root = BuildFromFactory(t.path, parent);
    }
    --buildDepth_;
    if (!root) {
        Log::Error("The template \"" + (t.path.empty() ? std::string("<destroyed>") : t.path) +
                   "\" does not exist");
        if (buildDepth_ == 0) FlushPendingAwake();
        return nullptr;
    }
    root->SetName(root->name_ + "(Clone)");
    if (buildDepth_ == 0) FlushPendingAwake();
    return root;
}

GameObject* Engine::Instantiate(const Template& t, Vec3 position, Quat rotation,
                                Transform* parent) {
    CurrentScope scope(this);
    ++buildDepth_;
    GameObject* root = Instantiate(t, parent);
    if (root) {
        root->transform_.SetPosition(position);
        root->transform_.SetRotation(rotation);
    }
    --buildDepth_;
    if (buildDepth_ == 0) FlushPendingAwake();
    return root;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder build) {
    for (auto& s : scenes_)
        if (s.first == name) {
            s.second = std::move(build);
            return;
        }
    scenes_.emplace_back(name, std::move(build));
}

bool Engine::LoadScene(const std::string& name) {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].first == name) {
            pendingScene_ = int(i);
            return true;
        }
    Log::Error("Scene '" + name + "' is not registered");
    return false;
}

bool Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(scenes_.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
        return false;
    }
    pendingScene_ = buildIndex;
    return true;
}

int Engine::ActiveSceneIndex() const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].first == activeScene_) return int(i);
    return -1;
}

void Engine::DoSceneLoad() {
    if (pendingScene_ < 0) return;
    int index = pendingScene_;
    pendingScene_ = -1;
    for (GameObject* root : RootObjects())
        if (!root->persistent_) Destroy(root);
    FreeDestroyed();
    activeScene_ = scenes_[size_t(index)].first;
    auto build = scenes_[size_t(index)].second;
    build();
}

// ---------------------------------------------------------------- delayed calls

void Engine::ScheduleInvoke(Component* target, const std::string& method, float delay,
                            float period) {
    if (!target || !target->IsAlive()) return;
    invokes_.push_back({time_.time + std::max(0.f, delay), invokeSeq_++, target, method, period});
    std::push_heap(invokes_.begin(), invokes_.end(),
                   [](const InvokeEntry& a, const InvokeEntry& b) { return Later(a, b); });
}

void Engine::CancelInvokes(Component* target, const std::string* method) {
    for (auto& e : invokes_)
        if (e.target.get() == target && (!method || e.method == *method)) e.cancelled = true;
}

bool Component::IsInvoking(const std::string& method) const {
    for (auto& e : engine().invokes_)
        if (!e.cancelled && e.target.get() == this && e.method == method) return true;
    return false;
}

bool Component::IsInvoking() const {
    for (auto& e : engine().invokes_)
        if (!e.cancelled && e.target.get() == this) return true;
    return false;
}

void Engine::RunInvokes() {
    auto later = [](const InvokeEntry& a, const InvokeEntry& b) { return Later(a, b); };
    unsigned long long limit = invokeSeq_;
    std::vector<InvokeEntry> deferred;
    while (!invokes_.empty() && invokes_.front().due <= time_.time + TimeState::Slack) {
        std::pop_heap(invokes_.begin(), invokes_.end(), later);
        InvokeEntry e = std::move(invokes_.back());
        invokes_.pop_back();
        if (e.cancelled || !e.target) continue;
        if (e.seq >= limit) { // scheduled during this phase: next frame
            deferred.push_back(std::move(e));
            continue;
        }
        Component* c = e.target.get();
        if (e.period >= 0) {
            InvokeEntry again = e;
            again.due = e.due + std::max(e.period, 1e-6f);
            again.seq = invokeSeq_++;
            invokes_.push_back(std::move(again));
            std::push_heap(invokes_.begin(), invokes_.end(), later);
        }
        Guarded(e.method.c_str(), c, [&] { c->CallMethod(e.method); });
    }
    for (auto& e : deferred) {
        invokes_.push_back(std::move(e));
        std::push_heap(invokes_.begin(), invokes_.end(), later);
    }
}

// ---------------------------------------------------------------- tasks

TaskHandle Engine::StartTask(Component* runner, Task task) {
    if (!runner || !runner->IsAlive() || !task.Valid()) return {};
    CurrentScope scope(this);
    auto root = std::make_shared<TaskRoot>();
    root->outer = task.Release();
    root->leaf = root->outer;
    root->runner = runner;
    root->runnerAlive = runner->alive_;
    root->outer.promise().root = root.get();
    root->Resume();
    if (!root->finished) tasks_.push_back(root);
    return TaskHandle(root);
}

void Component::StopAllTasks() {
    for (auto& t : engine().tasks_)
        if (t->runner == this) t->stopped = true;
}

void Engine::RunTasks() {
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TaskRoot> t = tasks_[i];
        if (t->stopped || t->finished || t->runnerAlive.expired()) continue;
        auto& w = t->leaf.promise().wait;
        using K = Task::WaitState::Kind;
        bool ready = false;
        switch (w.kind) {
        case K::None:
            ready = true;
            break;
        case K::NextFrame:
            ready = time_.frameCount > w.frame;
            break;
        case K::GameTime:
            ready = time_.frameCount > w.frame && time_.time + TimeState::Slack >= w.until;
            break;
        case K::RealTime:
            ready = time_.frameCount > w.frame &&
                    time_.realtimeSinceStartup + TimeState::Slack >= w.until;
            break;
        case K::Until:
            ready = time_.frameCount > w.frame && w.predicate && w.predicate();
            break;
        case K::Child:
            ready = false;
            break;
        }
        if (ready) t->Resume();
    }
    tasks_.erase(std::remove_if(
                     tasks_.begin(), tasks_.end(),
                     [](const std::shared_ptr<TaskRoot>& t) { return t->finished || t->stopped; }),
                 tasks_.end());
}

// ---------------------------------------------------------------- messages

void Engine::SendMessage(const std::string& objectName, const std::string& method,
                         const std::string& argument) {
    std::lock_guard lock(messageMutex_);
    messages_.push_back({objectName, method, argument});
}

void Engine::DeliverMessages() {
    std::vector<Message> batch;
    {
        std::lock_guard lock(messageMutex_);
        batch.swap(messages_);
    }
    for (auto& m : batch) {
        GameObject* g = Find(m.object);
        if (!g) {
            Log::Warning("SendMessage: no object named " + m.object + " for " + m.method);
            continue;
        }
        bool handled = false;
        std::vector<Component*> comps;
        for (auto& c : g->components())
            comps.push_back(c.get());
        for (Component* c : comps)
            if (c->IsAlive()) handled = c->HandleMessage(m.method, m.argument) || handled;
        if (!handled) Log::Warning("SendMessage " + m.method + " has no receiver on " + m.object);
    }
}

} // namespace host
