// Object and Ref<T>: the lifetime model of everything in the world.
//
// Every GameObject and Component is an Object. An Object owns a small "alive" token;
// Ref<T> holds a weak view of that token, so the moment an object is destroyed every
// Ref to it reads as empty (`if (ref)` is false, `ref.get()` is nullptr) in O(1),
// even though the memory is only released after the frame. This is what "the holder
// exists" means in game code.
//
// Refs copied while a subtree is being instantiated are recorded, and after the copy
// is built the ones that point inside the original subtree are moved to the copy
// (see RefRemap). That includes Refs captured by lambdas in std::function members, which
// are copied with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/objects/ObjectMemory.h"

namespace host {

class RefBase;

class Object {
  public:
    Object() : alive_(MakeAliveToken()), id_(NextId()) {}
    Object(const Object&) : alive_(MakeAliveToken()), id_(NextId()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // Objects live in ObjectMemory's slabs (see ObjectMemory.h).
    static void* operator new(std::size_t size) { return ObjectMemory::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        ObjectMemory::Free(block, size);
    }
    // Over-aligned types, which the slabs do not serve, come from the heap.
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
        ObjectMemory::FreeAligned(block, size, align);
    }

    bool IsAlive() const { return alive_ != nullptr; }
    // Unique for the life of the process; useful for logs and maps.
    // (A counter, not the address: freed memory is reused by later objects.)
    std::uint64_t InstanceId() const { return id_; }

  protected:
    friend class RefBase;
    friend class World;      // marks what it destroys dead
    friend class FrameTasks; // a task ends with its runner
    void MarkDead() { alive_.reset(); }

  private:
    static std::shared_ptr<char> MakeAliveToken() {
        return std::allocate_shared<char>(ObjectMemory::Allocator<char>(), char(0));
    }
    static std::uint64_t NextId();
    std::shared_ptr<char> alive_;
    std::uint64_t id_;
};

// Records the Refs copied while a subtree is cloned, then remaps them.
class RefRemap {
  public:
    static RefRemap* Active();
    RefRemap();
    ~RefRemap();
    RefRemap(const RefRemap&) = delete;
    RefRemap& operator=(const RefRemap&) = delete;

    void Map(const Object* from, Object* to) { map_[from] = to; }
    void Record(RefBase* ref) { refs_.push_back(ref); }
    // Points every recorded Ref that targets a mapped object at its copy.
    void Apply();

  private:
    RefRemap* previous_;
    std::unordered_map<const Object*, Object*> map_;
    std::vector<RefBase*> refs_;
};

class RefBase {
  public:
    RefBase() = default;
    explicit RefBase(Object* o) { Assign(o); }
    RefBase(const RefBase& o) : obj_(o.obj_), alive_(o.alive_) {
        if (auto* r = RefRemap::Active()) r->Record(this);
    }
    RefBase& operator=(const RefBase& o) {
        obj_ = o.obj_;
        alive_ = o.alive_;
        return *this;
    }
    RefBase(RefBase&& o) noexcept : obj_(o.obj_), alive_(std::move(o.alive_)) {
        if (auto* r = RefRemap::Active()) r->Record(this);
    }
    RefBase& operator=(RefBase&& o) noexcept {
        obj_ = o.obj_;
        alive_ = std::move(o.alive_);
        return *this;
    }

    explicit operator bool() const { return obj_ && !alive_.expired(); }
    Object* object() const { return alive_.expired() ? nullptr : obj_; }
    void Reset() {
        obj_ = nullptr;
        alive_.reset();
    }

  protected:
    friend class RefRemap;
    void Assign(Object* o) {
        obj_ = o;
        if (o)
            alive_ = o->alive_;
        else
            alive_.reset();
    }
    Object* obj_ = nullptr;
    std::weak_ptr<char> alive_;
};

template <class T> class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* o) : RefBase(o) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : RefBase(o.get()) {}

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    // Exact for a T*: otherwise clang finds the built-in pointer comparison through
    // operator T*() just as good, and the comparison ambiguous.
    bool operator==(T* o) const { return get() == o; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

} // namespace host
