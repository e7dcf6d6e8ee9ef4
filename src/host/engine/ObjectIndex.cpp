#include "host/engine/ObjectIndex.h"

#include "host/objects/GameObject.h"

namespace host {

void ObjectIndex::Link(Buckets& buckets, const std::string& key, GameObject* g, Key which) {
    Bucket& b = buckets[key];
    auto& links = g->links_[which];
    links.prev = b.tail;
    links.next = nullptr;
    if (b.tail)
        b.tail->links_[which].next = g;
    else
        b.head = g;
    b.tail = g;
}

void ObjectIndex::Unlink(Buckets& buckets, const std::string& key, GameObject* g, Key which) {
    auto it = buckets.find(key);
    if (it == buckets.end()) return;
    Bucket& b = it->second;
    auto& links = g->links_[which];
    if (!links.prev && b.head != g) return; // not in this bucket
    (links.prev ? links.prev->links_[which].next : b.head) = links.next;
    (links.next ? links.next->links_[which].prev : b.tail) = links.prev;
    links = {};
    if (!b.head) buckets.erase(it);
}

GameObject* ObjectIndex::FirstActive(const Buckets& buckets, const std::string& key, Key which) {
    auto it = buckets.find(key);
    if (it == buckets.end()) return nullptr;
    for (GameObject* g = it->second.head; g; g = g->links_[which].next)
        if (g->activeInHierarchy()) return g;
    return nullptr;
}

void ObjectIndex::AddName(GameObject* g) {
    Link(byName_, g->name_, g, ByName);
}

void ObjectIndex::RemoveName(GameObject* g) {
    Unlink(byName_, g->name_, g, ByName);
}

void ObjectIndex::AddTag(GameObject* g) {
    Link(byTag_, g->tag_, g, ByTag);
}

void ObjectIndex::RemoveTag(GameObject* g) {
    Unlink(byTag_, g->tag_, g, ByTag);
}

void ObjectIndex::AddComponent(Component* c) {
    auto& list = byType_[typeid(*c)];
    c->typeSlot_ = long(list.size());
    list.push_back(c);
}

void ObjectIndex::RemoveComponent(Component* c) {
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

GameObject* ObjectIndex::FindActive(const std::string& name) const {
    return FirstActive(byName_, name, ByName);
}

GameObject* ObjectIndex::FindAny(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.head;
}

GameObject* ObjectIndex::FindActiveWithTag(const std::string& tag) const {
    return FirstActive(byTag_, tag, ByTag);
}

std::vector<GameObject*> ObjectIndex::ActiveWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* g = it->second.head; g; g = g->links_[ByTag].next)
        if (g->activeInHierarchy()) out.push_back(g);
    return out;
}

} // namespace host
