// Lifecycle: which components wake, start and update. It keeps the queue of components
// waiting for Start, the Update and LateUpdate lists in the order components were enabled,
// and, while a template is being built, the components that wake only when the build ends
// (so a copy's components see the whole copy, with its Refs remapped, in Awake).
#pragma once

#include <vector>

#include "host/objects/Component.h"
#include "host/objects/Object.h"

namespace host {

class Lifecycle {
  public:
    void Awaken(Component* c);
    // OnEnable, and a place in the update lists and the start queue.
    void Enable(Component* c);
    void Disable(Component* c);

    // Builds nest (a factory may instantiate); the outermost end wakes what was built.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();
    bool Building() const { return buildDepth_ > 0; }
    void WakeAfterBuild(Component* c) { pendingAwake_.push_back(c); }

    // The start, update and late-update phases of a frame.
    void RunStart();
    void RunUpdates() { RunList(updates_, false); }
    void RunLateUpdates() { RunList(lateUpdates_, true); }

  private:
    // Disabled components leave a hole, so the order of the rest holds; the holes are
    // squeezed out once they are many.
    struct UpdateList {
        std::vector<Component*> items;
        size_t holes = 0;
    };
    static void Join(UpdateList& list, Component* c, int& slot);
    static void Leave(UpdateList& list, int& slot);
    void RunList(UpdateList& list, bool late);

    UpdateList updates_, lateUpdates_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> pendingAwake_;
    std::vector<std::vector<Ref<Component>>> spareBatches_;
    int buildDepth_ = 0;
};

} // namespace host
