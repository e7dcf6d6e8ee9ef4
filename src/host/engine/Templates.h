// Templates: objects to make copies of. A template is a factory registered by path, which
// builds the copy under a fresh root, or a live object, whose subtree is copied with its
// components; Refs inside the copy that pointed into the original point into the copy.
// The copy's components wake when the whole copy is built.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "host/Math.h"
#include "host/objects/GameObject.h"
#include "host/objects/Object.h"

namespace host {

class World;

// A template: a factory registered by path, or a live object to copy.
struct Template {
    std::string path;
    Ref<GameObject> live;
    Template() = default;
    Template(std::string p) : path(std::move(p)) {}
    Template(const char* p) : path(p) {}
    Template(GameObject* g) : live(g) {}
    explicit operator bool() const { return !path.empty() || bool(live); }
};

using TemplateFactory = std::function<void(GameObject& root)>;

class Templates {
  public:
    explicit Templates(World& world) : world_(world) {}

    void Register(const std::string& path, TemplateFactory factory);
    bool Has(const std::string& path) const { return factories_.count(path) > 0; }
    // The copy is named after the template's root followed by "(Clone)". Returns nullptr,
    // with an error logged, for an unknown template.
    GameObject* Instantiate(const Template& t, Transform* parent);
    GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent);
    // The same, with the copy named `name` from the start: indexed under that name once,
    // never under "(Clone)", and its components wake already named.
    GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent,
                            const std::string& name);

  private:
    // The copy, named `name` when given, else "<root>(Clone)"; placed at a world position.
    GameObject* Make(const Template& t, Transform* parent, const std::string* name);
    GameObject* Place(const Template& t, Vec3 position, Quat rotation, Transform* parent,
                      const std::string* name);
    GameObject* Build(const std::string& path, Transform* parent);
    GameObject* Copy(GameObject* original, Transform* parent);

    World& world_;
    std::unordered_map<std::string, TemplateFactory> factories_;
};

} // namespace host
