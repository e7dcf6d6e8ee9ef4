// The world's index: objects by name and by tag, components by their type.
// Each name's and tag's objects are linked in the order they were indexed (the links live in
// the objects), so adding, removing and finding the first are O(1) however many objects
// share a key. Each component sits in the list of its own type, swapped out in O(1).
#pragma once

#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace host {

class Component;
class GameObject;

class ObjectIndex {
  public:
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
    struct Bucket {
        GameObject* head = nullptr;
        GameObject* tail = nullptr;
    };
    using Buckets = std::unordered_map<std::string, Bucket>;
    static void Link(Buckets& buckets, const std::string& key, GameObject* g, Key which);
    static void Unlink(Buckets& buckets, const std::string& key, GameObject* g, Key which);
    static GameObject* FirstActive(const Buckets& buckets, const std::string& key, Key which);

    Buckets byName_;
    Buckets byTag_;
    std::unordered_map<std::type_index, std::vector<Component*>> byType_;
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
