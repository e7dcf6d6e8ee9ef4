/*
 * Owns the objects and takes them through creation, destruction and freeing. Create enters an
 * object in the table, the index and its parent's children. Destroy marks a whole subtree, runs
 * the callbacks, then moves the objects out of the table into a holding list. Their memory lasts
 * until FreeDestroyed, so raw pointers held during callbacks stay valid; call that only when no
 * such pointers are in use.
 */
#include "host/engine/World.h"

#include "host/objects/GameObject.h"

namespace host {

World::~World() = default;

GameObject* World::Create(const std::string& name, Transform* parent) {
    auto g = std::make_unique<GameObject>(&engine_, name);
    GameObject* raw = g.get();
    // The object's position in objects_, which lets Remove find it without a search.
    raw->slot_ = objects_.size();
    objects_.push_back(std::move(g));
    index_.AddName(raw);
    index_.AddTag(raw);
    if (parent) {
        raw->transform_.parent_ = parent;
        if (parent->children_.empty()) parent->children_.reserve(4);
        parent->children_.push_back(&raw->transform_);
        // Made under an owner that has already left the world: it goes with its owner.
        if (parent->gameObject()->destroyed_) Destroy(raw);
    }
    return raw;
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> out;
    for (auto& g : objects_)
        if (!g->destroyed_ && !g->transform_.parent()) out.push_back(g.get());
    return out;
}

void World::MarkTree(GameObject* g, std::vector<GameObject*>& order) {
    if (g->destroyed_) return;
    g->destroyed_ = true;
    order.push_back(g);
    std::vector<Transform*> kids = g->transform_.children();
    for (Transform* k : kids)
        MarkTree(k->gameObject(), order);
}

void World::Destroy(GameObject* object) {
    if (!object || object->destroyed_ || object->engine_ != &engine_) return;
    std::vector<GameObject*> order;
    // The subtree is marked before any callback runs, so a callback that destroys one of these
    // objects again returns at the check above.
    MarkTree(object, order);
    for (GameObject* g : order) {
        // A copy, since callbacks may destroy components and so shrink the object's own list;
        // those already dead are skipped.
        std::vector<Component*> comps;
        for (auto& c : g->components_)
            comps.push_back(c.get());
        for (Component* c : comps)
            if (c->IsAlive() && c->enabledCalled_) lifecycle_.Disable(c);
        for (Component* c : comps)
            if (c->IsAlive() && c->awoken_) c->OnDestroy();
    }
    object->transform_.Detach();
    // A separate pass, so callbacks throughout the subtree still find its objects in the index.
    for (GameObject* g : order)
        Remove(g);
}

// Out of the index and the object table (swapping the last into its slot), into the
// memory freed after the frame.
void World::Remove(GameObject* g) {
    index_.RemoveName(g);
    index_.RemoveTag(g);
    for (auto& c : g->components_) {
        if (c->IsAlive()) index_.RemoveComponent(c.get());
        c->MarkDead();
    }
    g->MarkDead();
    size_t slot = g->slot_;
    std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
    // Removing slot 1 of 5 moves the object from slot 4 into slot 1. The last object needs no
    // move, and its entry is already null, so setting its slot would dereference null.
    if (slot + 1 != objects_.size()) {
        objects_[slot] = std::move(objects_.back());
        objects_[slot]->slot_ = slot;
    }
    objects_.pop_back();
    destroyedObjects_.push_back(std::move(owned));
}

void World::Destroy(Component* component) {
    if (!component || !component->IsAlive()) return;
    GameObject* g = component->gameObject_;
    // Takes the raw pointer out of the update lists before the component can be freed, and runs
    // OnDisable ahead of OnDestroy.
    if (component->enabledCalled_) lifecycle_.Disable(component);
    if (component->awoken_) component->OnDestroy();
    if (component->IsAlive()) index_.RemoveComponent(component);
    component->MarkDead();
    auto& comps = g->components_;
    // Searched for only now, because the callbacks may have changed the list.
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == component) {
            destroyedComponents_.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Persistence is tested on roots alone, so a child has to become a root for the flag to count.
    if (object->transform_.parent()) object->transform_.SetParent(nullptr, true);
    object->persistent_ = true;
}

void World::DestroyNonPersistent() {
    // Roots returns a separate list, so Destroy can reorder objects_ during the loop. A root
    // already destroyed by an earlier callback is still in memory and is ignored.
    for (GameObject* root : Roots())
        if (!root->persistent_) Destroy(root);
}

void World::DestroyAll() {
    for (GameObject* root : Roots())
        Destroy(root);
}

void World::FreeDestroyed() {
    destroyedComponents_.clear();
    destroyedObjects_.clear();
}

void World::FreeAll() {
    FreeDestroyed();
    // Objects still in the table are freed without Destroy's callbacks; DestroyAll has to run
    // first for those.
    objects_.clear();
}

} // namespace host
