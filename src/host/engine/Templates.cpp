/*
 * Makes object trees from a registered factory or from a live object, inside a lifecycle build so
 * that components wake once the tree is complete. Both public routes end in Make, which picks Copy
 * or Build and names the root; Place wraps it to set position and rotation too. Copy works in
 * passes: objects first, then components, then the remapping of Refs, then queueing for the wake.
 * BeginBuild and EndBuild must stay paired, or later builds would not wake their components.
 */
#include "host/engine/Templates.h"

#include "host/Log.h"
#include "host/engine/World.h"
#include "host/objects/GameObject.h"

namespace host {

void Templates::Register(const std::string& path, TemplateFactory factory) {
    factories_[path] = std::move(factory);
}

GameObject* Templates::Build(const std::string& path, Transform* parent) {
    auto it = factories_.find(path);
    if (it == factories_.end()) return nullptr;
    // "ui/Panel" gives "Panel". Without a slash, find_last_of returns npos, and npos + 1 wraps to
    // 0, so the whole path is the name.
    std::string leaf = path.substr(path.find_last_of('/') + 1);
    GameObject* root = world_.Create(leaf, parent);
    auto factory = it->second; // the factory may register templates itself
    factory(*root);
    return root;
}

GameObject* Templates::Copy(GameObject* original, Transform* parent) {
    struct Pair {
        GameObject* from;
        GameObject* to;
    };
    // Source and copy of each object, parents before children, for the component pass below.
    std::vector<Pair> pairs;
    RefRemap remap;
    struct Walk {
        static GameObject* Run(World& world, GameObject* src, Transform* parent,
                               std::vector<Pair>& pairs, RefRemap& remap) {
            GameObject* dst = world.Create(src->name_, parent);
            dst->SetTag(src->tag_);
            dst->activeSelf_ = src->activeSelf_;
            dst->transform_.localPosition_ = src->transform_.localPosition_;
            dst->transform_.localRotation_ = src->transform_.localRotation_;
            dst->transform_.localScale_ = src->transform_.localScale_;
            remap.Map(src, dst);
            pairs.push_back({src, dst});
            // Children already marked destroyed are left out of the copy.
            for (Transform* k : src->transform_.children())
                if (!k->gameObject()->destroyed_)
                    Run(world, k->gameObject(), &dst->transform_, pairs, remap);
            return dst;
        }
    };
    GameObject* copy = Walk::Run(world_, original, parent, pairs, remap);
    std::vector<Component*> made;
    for (auto& p : pairs) {
        for (auto& c : p.from->components_) {
            if (!c->IsAlive()) continue;
            std::unique_ptr<Component> clone = c->Clone();
            // A component that cannot be cloned is logged and skipped; the rest of the copy goes
            // on.
            if (!clone) {
                Log::Error("Component on " + p.from->name_ + " cannot be copied");
                continue;
            }
            clone->gameObject_ = p.to;
            // The clone begins its own life. If it kept the original's update slot, disabling it
            // would empty the original's entry in the list.
            clone->awoken_ = clone->started_ = clone->enabledCalled_ = false;
            clone->queuedForStart_ = false;
            clone->updateSlot_ = clone->lateUpdateSlot_ = -1;
            remap.Map(c.get(), clone.get());
            made.push_back(clone.get());
            world_.index().AddComponent(clone.get());
            p.to->components_.push_back(std::move(clone));
        }
    }
    // Runs once objects and components are all mapped, so a Ref to something copied later in the
    // walk is found as well.
    remap.Apply();
    // Only now: queueing moves Refs, and the remap would record those moves.
    for (Component* c : made)
        world_.lifecycle().WakeAfterBuild(c);
    return copy;
}

GameObject* Templates::Make(const Template& t, Transform* parent, const std::string* name) {
    Lifecycle& lifecycle = world_.lifecycle();
    lifecycle.BeginBuild();
    GameObject* root = nullptr;
    // A live object wins over a path when both are set.
    if (t.live)
        root = Copy(t.live.get(), parent);
    else if (!t.path.empty())
        root = Build(t.path, parent);
    // For the path "ui/Panel" the root is built as "Panel" and becomes "Panel(Clone)" unless a
    // name was given.
    if (root)
        root->SetName(name ? *name : root->name_ + "(Clone)");
    else
        Log::Error("The template \"" + (t.path.empty() ? std::string("<destroyed>") : t.path) +
                   "\" does not exist");
    // Reached for an unknown template too, which keeps the build depth balanced.
    lifecycle.EndBuild();
    return root;
}

GameObject* Templates::Instantiate(const Template& t, Transform* parent) {
    return Make(t, parent, nullptr);
}

GameObject* Templates::Instantiate(const Template& t, Vec3 position, Quat rotation,
                                   Transform* parent) {
    return Place(t, position, rotation, parent, nullptr);
}

GameObject* Templates::Instantiate(const Template& t, Vec3 position, Quat rotation,
                                   Transform* parent, const std::string& name) {
    return Place(t, position, rotation, parent, &name);
}

GameObject* Templates::Place(const Template& t, Vec3 position, Quat rotation, Transform* parent,
                             const std::string* name) {
    Lifecycle& lifecycle = world_.lifecycle();
    // An outer build around Make's own: its EndBuild lowers the depth from 2 to 1 and wakes
    // nothing, so Awake runs from the EndBuild below, when the root is already placed.
    lifecycle.BeginBuild();
    GameObject* root = Make(t, parent, name);
    if (root) {
        root->transform_.SetPosition(position);
        root->transform_.SetRotation(rotation);
    }
    lifecycle.EndBuild();
    return root;
}

} // namespace host
