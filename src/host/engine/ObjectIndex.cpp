/*
 * Keeps objects in linked buckets by name and by tag, and components in one list per concrete
 * type. Link and Unlink do the work for both keys, with the key choosing which pair of links in
 * the object is used. Objects remember their bucket and components their list position, so removal
 * needs no search. The buckets and lists hold plain pointers, so whatever is added must be removed
 * before it is freed.
 */
#include "host/engine/ObjectIndex.h"

#include "host/objects/GameObject.h"

namespace host {

namespace {
// Below this many empty buckets nothing is swept: a board's names are kept for its rebuild.
constexpr std::size_t SweepFloor = 4096;
} // namespace

// Creates the default tag's bucket up front; the pointer survives rehashing because unordered_map
// does not move its elements.
ObjectIndex::ObjectIndex() : untagged_(&byTag_.table[DefaultTag]) {}

void ObjectIndex::Link(Buckets& buckets, IndexBucket& b, GameObject* g, Key which) {
    auto& links = g->links_[which];
    if (!b.head) ++buckets.inUse;
    links.bucket = &b;
    links.prev = b.tail;
    links.next = nullptr;
    if (b.tail)
        b.tail->links_[which].next = g;
    else
        b.head = g;
    b.tail = g;
}

// Works from the bucket stored in the links, not from the object's name or tag, so it still finds
// the right bucket if that string has changed since linking.
void ObjectIndex::Unlink(Buckets& buckets, GameObject* g, Key which) {
    auto& links = g->links_[which];
    IndexBucket* b = links.bucket;
    if (!b) return; // not indexed
    (links.prev ? links.prev->links_[which].next : b->head) = links.next;
    (links.next ? links.next->links_[which].prev : b->tail) = links.prev;
    links = {};
    if (b->head) return;
    --buckets.inUse;
    // With 7000 buckets and 2000 in use, 5000 are empty, which passes both tests and sweeps. With
    // 5000 buckets and 2000 in use, 3000 is under the floor and they stay.
    std::size_t empty = buckets.table.size() - buckets.inUse;
    if (empty > SweepFloor && empty > buckets.inUse) SweepEmpty(buckets);
}

// Only empty buckets go, and no object points at an empty bucket.
void ObjectIndex::SweepEmpty(Buckets& buckets) {
    for (auto it = buckets.table.begin(); it != buckets.table.end();) {
        if (!it->second.head && &it->second != untagged_)
            it = buckets.table.erase(it);
        else
            ++it;
    }
}

const IndexBucket* ObjectIndex::Find(const Buckets& buckets, const std::string& key) {
    auto it = buckets.table.find(key);
    return it == buckets.table.end() ? nullptr : &it->second;
}

GameObject* ObjectIndex::FirstActive(const IndexBucket* b, Key which) {
    for (GameObject* g = b ? b->head : nullptr; g; g = g->links_[which].next)
        if (g->activeInHierarchy()) return g;
    return nullptr;
}

void ObjectIndex::AddName(GameObject* g) {
    Link(byName_, byName_.table[g->name_], g, ByName);
}

void ObjectIndex::RemoveName(GameObject* g) {
    Unlink(byName_, g, ByName);
}

void ObjectIndex::AddTag(GameObject* g) {
    // Objects with the default tag skip the hash lookup.
    IndexBucket& b = g->tag_ == DefaultTag ? *untagged_ : byTag_.table[g->tag_];
    Link(byTag_, b, g, ByTag);
}

void ObjectIndex::RemoveTag(GameObject* g) {
    Unlink(byTag_, g, ByTag);
}

std::vector<Component*>& ObjectIndex::ListOf(const std::type_info& type) {
    auto it = byTypeInfo_.find(&type);
    if (it != byTypeInfo_.end()) return *it->second;
    // First sight of this type_info address: the type_index lookup joins it to an existing list of
    // the same type or makes one. The stored list address stays good as byType_ grows.
    std::vector<Component*>& list = byType_[std::type_index(type)];
    byTypeInfo_.emplace(&type, &list);
    return list;
}

void ObjectIndex::AddComponent(Component* c) {
    auto& list = ListOf(typeid(*c));
    c->typeSlot_ = long(list.size());
    list.push_back(c);
}

void ObjectIndex::RemoveComponent(Component* c) {
    if (c->typeSlot_ < 0) return;
    // typeid reads the dynamic type, so removal must come before the component's destructor runs,
    // or another type's list would be searched.
    auto& list = ListOf(typeid(*c));
    size_t slot = size_t(c->typeSlot_);
    if (slot < list.size() && list[slot] == c) {
        // Removing A from [A, B, C] gives [C, B] with C's slot set to 0. When the component is
        // itself the last, it is assigned to itself and its slot is cleared below.
        list[slot] = list.back();
        list[slot]->typeSlot_ = long(slot);
        list.pop_back();
    }
    c->typeSlot_ = -1;
}

GameObject* ObjectIndex::FindActive(const std::string& name) const {
    return FirstActive(Find(byName_, name), ByName);
}

GameObject* ObjectIndex::FindAny(const std::string& name) const {
    const IndexBucket* b = Find(byName_, name);
    return b ? b->head : nullptr;
}

GameObject* ObjectIndex::FindActiveWithTag(const std::string& tag) const {
    return FirstActive(Find(byTag_, tag), ByTag);
}

std::vector<GameObject*> ObjectIndex::ActiveWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    const IndexBucket* b = Find(byTag_, tag);
    for (GameObject* g = b ? b->head : nullptr; g; g = g->links_[ByTag].next)
        if (g->activeInHierarchy()) out.push_back(g);
    return out;
}

} // namespace host
