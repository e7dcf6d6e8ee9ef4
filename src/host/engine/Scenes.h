// Scenes: builders registered by name; the build index is the order of registration.
// A load is only asked for during a frame; the engine carries it out after the frame.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host {

using SceneBuilder = std::function<void()>;

class Scenes {
  public:
    // Registering a name again replaces its builder and keeps its build index.
    void Register(const std::string& name, SceneBuilder build);
    // False, with an error logged, for an unknown scene.
    bool Request(const std::string& name);
    bool Request(int buildIndex);
    // The scene asked for (clearing the request), or -1.
    int TakeRequest() { return std::exchange(requested_, -1); }
    // Makes the scene the active one and runs its builder.
    void Build(int buildIndex);

    const std::string& ActiveName() const { return active_; }
    int ActiveIndex() const;
    int Count() const { return int(scenes_.size()); }

  private:
    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    std::string active_;
    int requested_ = -1;
};

} // namespace host
