/*
 * Keeps scene builders in registration order, stores at most one pending load as an index, and
 * runs a builder when Build is called with that index.
 */
#include "host/engine/Scenes.h"

#include "host/Log.h"

namespace host {

void Scenes::Register(const std::string& name, SceneBuilder build) {
    for (auto& s : scenes_)
        if (s.first == name) {
            // Replaced in place, so indices already handed out still mean the same scene.
            s.second = std::move(build);
            return;
        }
    scenes_.emplace_back(name, std::move(build));
}

bool Scenes::Request(const std::string& name) {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].first == name) {
            // A later request in the same frame overwrites this one.
            requested_ = int(i);
            return true;
        }
    Log::Error("Scene '" + name + "' is not registered");
    return false;
}

bool Scenes::Request(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(scenes_.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
        return false;
    }
    requested_ = buildIndex;
    return true;
}

// The index must be a registered one, not the -1 TakeRequest gives when nothing is pending.
void Scenes::Build(int buildIndex) {
    active_ = scenes_[size_t(buildIndex)].first;
    auto build = scenes_[size_t(buildIndex)].second; // the builder may register scenes
    build();
}

int Scenes::ActiveIndex() const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].first == active_) return int(i);
    return -1;
}

} // namespace host
