// World: the objects of one engine. It owns them, keeps them in the index and runs their
// lifecycle. Destroying takes an object out of the world at once (its Refs read empty, the
// index misses it, its name is free); its memory is freed in the destruction phase.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/engine/EngineFwd.h"
#include "host/engine/Lifecycle.h"
#include "host/engine/ObjectIndex.h"
#include "host/objects/GameObject.h"

namespace host {

class World {
  public:
    explicit World(Engine& engine) : engine_(engine) {}
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    GameObject* Create(const std::string& name, Transform* parent);
    // OnDisable, then OnDestroy, of the whole subtree, then it leaves the world.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Kept when a scene is loaded; moved to the root first.
    void DontDestroyOnLoad(GameObject* object);
    // Every root that a scene load does not keep.
    void DestroyNonPersistent();
    void DestroyAll();
    // The destruction phase: frees the memory of what was destroyed.
    void FreeDestroyed();
    // At teardown, after DestroyAll: also what was made during it.
    void FreeAll();

    std::vector<GameObject*> Roots() const;
    size_t Count() const { return objects_.size(); }

    ObjectIndex& index() { return index_; }
    const ObjectIndex& index() const { return index_; }
    Lifecycle& lifecycle() { return lifecycle_; }

  private:
    void MarkTree(GameObject* g, std::vector<GameObject*>& order);
    void Remove(GameObject* g);

    Engine& engine_;
    ObjectIndex index_;
    Lifecycle lifecycle_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> destroyedObjects_;
    std::vector<std::unique_ptr<Component>> destroyedComponents_;
};

} // namespace host
