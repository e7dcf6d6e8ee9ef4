// The world's index: objects by name and by tag, components by their type.
// Each name's and tag's objects are linked in the order they were indexed (the links live in
// the objects, with the bucket they are in), so adding costs one hash of the key, and
// removing and finding the first are O(1) however many objects share a key. A key's bucket
// stays when its last object leaves, so a level built again in place allocates no buckets;
// empty buckets are swept once they outnumber the rest. Each component sits in the list of
// its own type, swapped out in O(1); the list of a type is found by the address of its
// type_info, without hashing the type's name.
#pragma once

#include <cstddef>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace host {

class Component;
class GameObject;

// The objects of one name or tag, first and last in order of indexing.
struct IndexBucket {
    GameObject* head = nullptr;
    GameObject* tail = nullptr;
};

class ObjectIndex {
  public:
    static constexpr const char* DefaultTag = "Untagged";

    ObjectIndex();
    ObjectIndex(const ObjectIndex&) = delete;
    ObjectIndex& operator=(const ObjectIndex&) = delete;

    void AddName(GameObject* g);
    void RemoveName(GameObject* g);
    void AddTag(GameObject* g);
    void RemoveTag(GameObject* g);
    void AddComponent(Component* c);
    void RemoveComponent(Component* c);

    // The first active object with the name (or tag), in order of indexing.
    GameObject* FindActive(const std::string& name) const;
    GameObject* FindAny(const std::string& name) const;
    GameObject* FindActiveWithTag(const std::string& tag) const;
    std::vector<GameObject*> ActiveWithTag(const std::string& tag) const;

    // Calls visit(T*) for every live component that is a T, until it returns false.
    template <class T, class F> void VisitComponentsOf(F&& visit) const;

  private:
    enum Key { ByName = 0, ByTag = 1 }; // which of an object's links
    // Node-based, so a bucket stays where it is while the table grows.
    struct Buckets {
        std::unordered_map<std::string, IndexBucket> table;
        std::size_t inUse = 0; // buckets with at least one object
    };
    void Link(Buckets& buckets, IndexBucket& b, GameObject* g, Key which);
    void Unlink(Buckets& buckets, GameObject* g, Key which);
    void SweepEmpty(Buckets& buckets);
    static const IndexBucket* Find(const Buckets& buckets, const std::string& key);
    static GameObject* FirstActive(const IndexBucket* b, Key which);
    std::vector<Component*>& ListOf(const std::type_info& type);

    Buckets byName_;
    Buckets byTag_;
    IndexBucket* untagged_; // the default tag's bucket, which is never swept
    std::unordered_map<std::type_index, std::vector<Component*>> byType_;
    // byType_'s lists by type_info address (a type may have more than one type_info object,
    // each of which maps to the same list).
    std::unordered_map<const std::type_info*, std::vector<Component*>*> byTypeInfo_;
};

template <class T, class F> void ObjectIndex::VisitComponentsOf(F&& visit) const {
    // A list whose type is a T holds only Ts, so each list is tested once, not each component.
    for (const auto& [type, list] : byType_) {
        if (list.empty() || !dynamic_cast<T*>(list.front())) continue;
        for (Component* c : list)
            if (!visit(dynamic_cast<T*>(c))) return;
    }
}

} // namespace host
