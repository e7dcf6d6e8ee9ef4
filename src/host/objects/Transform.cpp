/*
 * Stores local values only and computes world values by walking up the parent chain on each call,
 * so moving a parent needs no update of its children. The link between parent and child is kept on
 * both sides: SetParent and Detach change parent_ and the parent's children_ together. World
 * setters convert back through the inverse of the parent's transform.
 */
#include "host/objects/Transform.h"

#include <algorithm>

#include "host/objects/GameObject.h"

namespace host {

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale().Scaled(localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = localRotation_ * local.Scaled(localScale_) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint, outermost parent first, then position, rotation and scale in that order.
// With position 1, scale 2 and no rotation, world 5 gives (5 - 1) / 2 = 2. An axis scaled to 0
// cannot be inverted and gives 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 q = localRotation_.Inverse() * (p - localPosition_);
    auto safe = [](float v, float s) { return s != 0 ? v / s : 0.f; };
    return {safe(q.x, localScale_.x), safe(q.y, localScale_.y), safe(q.z, localScale_.z)};
}

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quat world) {
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world;
}

void Transform::Detach() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    // Searched from the back: pieces are usually removed last first, which makes clearing a
    // parent of many children linear instead of quadratic.
    auto it = std::find(sib.rbegin(), sib.rend(), this);
    // The base of a reverse iterator is one past the element it refers to, hence the step. For B
    // in {A, B, C}, it.base() is C and std::next(it).base() is B.
    if (it != sib.rend()) sib.erase(std::next(it).base());
    parent_ = nullptr;
}

// The walk starts at this transform, so it counts as a child of itself; SetParent relies on that
// to refuse itself as parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) return; // would make a cycle
    // Activity and world values must be read before Detach, because they depend on the old parent.
    bool wasActive = gameObject_->activeInHierarchy();
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Detach();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        auto safe = [](float v, float s) { return s != 0 ? v / s : v; };
        // Dividing by the new parent's scale keeps the world scale: 6 under a parent of 2 becomes
        // 3. Where the parent's scale is 0, the old world value is stored as it is.
        localScale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    }
    gameObject_->PropagateActive(wasActive);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index counts places after this child has been taken out: moving A to 1 in {A, B, C}
    // gives {B, A, C}. SetAsLastSibling passes 3 there, which is clamped to 2.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(int(parent_->children_.size()));
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : children_)
        if (c->gameObject_->name() == childName && c->gameObject_->IsAlive()) return c;
    return nullptr;
}

Transform* Transform::FindDescendant(const std::string& name) const {
    for (Transform* c : children_) {
        if (!c->gameObject_->IsAlive()) continue;
        if (c->gameObject_->name() == name) return c;
        if (Transform* found = c->FindDescendant(name)) return found;
    }
    return nullptr;
}

} // namespace host
