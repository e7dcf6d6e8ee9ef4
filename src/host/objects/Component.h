// Component: behaviour attached to a GameObject, with the lifecycle
//   Awake (when its object is first active), OnEnable, Start (before its first Update),
//   Update and LateUpdate (once per frame while active and enabled), OnDisable, OnDestroy.
// A component also owns its delayed calls (Invoke…) and frame tasks (StartTask); they end,
// silently, when it is destroyed.
//
// Derive through ComponentOf<Self> (or ComponentOf<Self, Base>) so that the engine can copy
// the component when a live object is instantiated; components must be copyable for that.
// Methods that delayed calls name are registered once, in the constructor:
//   RollsManager() { Method("CheckRollsInvoke", &RollsManager::CheckRollsInvoke); }
//   Invoke("CheckRollsInvoke", 0.1f);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "host/engine/EngineFwd.h"
#include "host/objects/Object.h"
#include "host/time/Task.h"

namespace host {

class GameObject;
class Transform;

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& o);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Application notices, sent by host::Device to every component of an active object.
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Delayed calls by name, in scaled time. Each call schedules one more run.
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float firstDelay, float period);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;

    // Frame tasks owned by this component.
    TaskHandle StartTask(Task task);
    void StopAllTasks();

    // Messages sent to this object by name (see Engine::SendMessage).
    bool HandleMessage(const std::string& method, const std::string& argument);

    virtual std::unique_ptr<Component> Clone() const = 0;

  protected:
    using MethodPtr = void (Component::*)();
    using MessagePtr = void (Component::*)(const std::string&);
    template <class T> void Method(const std::string& name, void (T::*m)()) {
        OwnMethods().calls[name] = static_cast<MethodPtr>(m);
    }
    template <class T>
    void MessageMethod(const std::string& name, void (T::*m)(const std::string&)) {
        OwnMethods().messages[name] = static_cast<MessagePtr>(m);
    }

  private:
    // The engine's parts that keep components.
    friend class DelayedCalls;
    friend class Lifecycle;
    friend class ObjectIndex;
    friend class Templates;
    friend class World;
    friend class GameObject;
    void CallMethod(const std::string& name);

    // The methods delayed calls and messages name. Most components register none, so the
    // tables are made by the first registration; copies share them until one registers more.
    struct Methods {
        std::unordered_map<std::string, MethodPtr> calls;
        std::unordered_map<std::string, MessagePtr> messages;
    };
    Methods& OwnMethods();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnable ran and OnDisable has not yet
    bool wantsUpdate_ = false;
    bool wantsLateUpdate_ = false;
    bool queuedForStart_ = false;
    int updateSlot_ = -1;
    long typeSlot_ = -1; // position in the engine's list of components of its type
    int lateUpdateSlot_ = -1;
    std::shared_ptr<Methods> methods_;
};

template <class Self, class Base = Component> class ComponentOf : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        if constexpr (std::is_copy_constructible_v<Self>) {
            return std::make_unique<Self>(static_cast<const Self&>(*this));
        } else {
            return nullptr;
        }
    }
};

} // namespace host
