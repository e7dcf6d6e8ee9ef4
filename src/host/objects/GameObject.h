// GameObject: a named, tagged thing in the world with a Transform and components.
// Objects are created through the engine (GameObject::Create, Engine::Instantiate) and
// owned by it; use Ref<GameObject> to keep a reference across frames. Names and tags are
// indexed by the engine, so Find and FindWithTag are O(1).
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "host/engine/EngineFwd.h"
#include "host/engine/ObjectIndex.h"
#include "host/objects/Component.h"
#include "host/objects/Object.h"
#include "host/objects/Transform.h"

namespace host {

class GameObject : public Object {
  public:
    GameObject(Engine* engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    // Creates an active object in the current engine, optionally under a parent.
    static GameObject* Create(const std::string& name, Transform* parent = nullptr);
    // The first active object with exactly this name, or nullptr.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void SetName(const std::string& name);
    const std::string& tag() const { return tag_; }
    void SetTag(const std::string& tag);
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    template <class T, class... Args> T* AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    // The T on the first descendant of that name (Transform::FindDescendant), or null.
    template <class T> T* FindComponentInDescendant(const std::string& name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    // The engine and its parts that keep objects.
    friend class Engine;
    friend class ObjectIndex;
    friend class Templates;
    friend class World;
    friend class Component;
    friend class Transform;
    Component* AttachComponent(std::unique_ptr<Component> c, bool wantsUpdate,
                               bool wantsLateUpdate);
    // Runs OnEnable/OnDisable/Awake for the subtree after an activation change.
    void PropagateActive(bool wasActive);

    Engine* engine_;
    std::string name_;
    std::string tag_ = ObjectIndex::DefaultTag;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
    size_t slot_ = 0; // position in the engine's object table
    // Neighbours in the engine's name index (0) and tag index (1), and the bucket they share.
    struct IndexLinks {
        GameObject* prev = nullptr;
        GameObject* next = nullptr;
        IndexBucket* bucket = nullptr;
    };
    IndexLinks links_[2];
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    // A component runs Update only when it overrides it, so idle components cost nothing.
    constexpr bool update = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    constexpr bool late = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T*>(AttachComponent(std::move(c), update, late));
}

template <class T> T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
    return nullptr;
}

template <class T> T* GameObject::FindComponentInDescendant(const std::string& name) const {
    Transform* found = transform()->FindDescendant(name);
    return found ? found->gameObject()->template GetComponent<T>() : nullptr;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
        if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    struct Walk {
        static void Run(const GameObject* g, bool inactive, std::vector<T*>& out) {
            if (!inactive && !g->activeInHierarchy()) return;
            for (auto& c : g->components_)
                if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
            for (Transform* child : g->transform_.children())
                Run(child->gameObject(), inactive, out);
        }
    };
    Walk::Run(this, includeInactive, out);
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T> T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

} // namespace host
