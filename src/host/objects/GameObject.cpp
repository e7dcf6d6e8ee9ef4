/*
 * Keeps an object's name, tag, active state and components in step with the engine's index and
 * lifecycle. Renaming and retagging update the index, a change of active state is passed down the
 * subtree, and a newly attached component is indexed and then woken, if its object is active.
 * Lifecycle hooks run in the middle of these steps and may change the objects involved, so state
 * is checked again after them.
 */
#include "host/objects/GameObject.h"

#include "host/engine/Engine.h"

namespace host {

GameObject::GameObject(Engine* engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return Engine::Current().CreateObject(name, parent);
}

GameObject* GameObject::Find(const std::string& name) {
    return Engine::Current().Find(name);
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    return Engine::Current().FindWithTag(tag);
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    return Engine::Current().FindGameObjectsWithTag(tag);
}

void GameObject::SetName(const std::string& name) {
    if (name == name_) return;
    // A destroyed object has already left the index, so there is no entry to move.
    if (destroyed_) {
        name_ = name;
        return;
    }
    // Removed before name_ changes, so that the index still sees the name the object was filed
    // under.
    engine_->index().RemoveName(this);
    name_ = name;
    engine_->index().AddName(this);
}

void GameObject::SetTag(const std::string& tag) {
    if (tag == tag_) return;
    if (!destroyed_) engine_->index().RemoveTag(this);
    tag_ = tag;
    if (!destroyed_) engine_->index().AddTag(this);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Must be read before the flag flips. Under an inactive parent it is false both before and
    // after, so PropagateActive does nothing.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive || destroyed_) return;
    struct Walk {
        static void Run(GameObject* g, bool on, bool root) {
            // Below the root, an object that is itself inactive did not change.
            if ((!root && !g->activeSelf_) || g->destroyed_) return;
            // A snapshot, because a hook may add components and reallocate components_. The
            // pointers stay usable if a hook destroys a component, since its memory is kept until
            // the destruction phase; the IsAlive check then skips it.
            std::vector<Component*> comps;
            for (auto& c : g->components_)
                comps.push_back(c.get());
            Lifecycle& lifecycle = g->engine_->lifecycle();
            for (Component* c : comps) {
                if (!c->IsAlive()) continue;
                if (on) {
                    if (lifecycle.Building()) continue; // awoken when the build ends
                    if (!c->awoken_) lifecycle.Awaken(c);
                    // Awake may have disabled the component or deactivated the object, so both are
                    // tested again. enabledCalled_ prevents a second OnEnable if a hook has
                    // already caused one.
                    if (c->enabled_ && !c->enabledCalled_ && g->activeInHierarchy())
                        lifecycle.Enable(c);
                } else if (c->enabledCalled_) {
                    // Goes by enabledCalled_ rather than enabled_, so OnDisable always pairs with
                    // an OnEnable that ran.
                    lifecycle.Disable(c);
                }
            }
            // Copied because hooks may reparent or add children during the walk.
            std::vector<Transform*> kids = g->transform_.children();
            for (Transform* k : kids)
                Run(k->gameObject(), on, false);
        }
    };
    Walk::Run(this, now, true);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, bool wantsUpdate,
                                       bool wantsLateUpdate) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->wantsUpdate_ = wantsUpdate;
    raw->wantsLateUpdate_ = wantsLateUpdate;
    // Most objects carry a few components: one allocation instead of one per doubling.
    if (components_.empty()) components_.reserve(4);
    components_.push_back(std::move(c));
    if (destroyed_) {
        // Its object has already left the world: the component never runs.
        raw->MarkDead();
        return raw;
    }
    engine_->index().AddComponent(raw);
    Lifecycle& lifecycle = engine_->lifecycle();
    // During a build the component is queued rather than woken here, so Awake does not run on a
    // half-built object.
    if (lifecycle.Building()) {
        lifecycle.WakeAfterBuild(raw);
    } else if (activeInHierarchy()) {
        lifecycle.Awaken(raw);
        // Awake may destroy or disable this component or deactivate its object, and OnEnable must
        // not follow then.
        if (raw->IsAlive() && raw->enabled_ && activeInHierarchy()) lifecycle.Enable(raw);
    }
    return raw;
}

} // namespace host
