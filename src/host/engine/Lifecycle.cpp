/*
 * Moves components through waking, enabling, starting and updating, with flags and slots kept in
 * the components themselves. Enable puts a component in the update lists and the start queue,
 * RunStart drains that queue, and RunList skips whatever has not started. The lists hold raw
 * pointers, so a component must go through Disable before its memory is freed.
 */
#include "host/engine/Lifecycle.h"

#include "host/engine/Guarded.h"
#include "host/objects/GameObject.h"

namespace host {

void Lifecycle::Awaken(Component* c) {
    if (c->awoken_) return;
    // Set before the call, so an Awake that leads back here does not run twice.
    c->awoken_ = true;
    c->Awake();
}

void Lifecycle::Join(UpdateList& list, Component* c, int& slot) {
    slot = int(list.items.size());
    list.items.push_back(c);
}

void Lifecycle::Leave(UpdateList& list, int& slot) {
    if (slot < 0) return;
    // The entry is nulled, not erased, so a list being walked keeps its indices and the other
    // components' slots stay right.
    list.items[size_t(slot)] = nullptr;
    slot = -1;
    ++list.holes;
}

void Lifecycle::Enable(Component* c) {
    if (c->enabledCalled_ || !c->IsAlive()) return;
    c->enabledCalled_ = true;
    if (c->wantsUpdate_) Join(updates_, c, c->updateSlot_);
    if (c->wantsLateUpdate_) Join(lateUpdates_, c, c->lateUpdateSlot_);
    if (!c->started_ && !c->queuedForStart_) {
        c->queuedForStart_ = true;
        startQueue_.push_back(c);
    }
    // Last, so an OnEnable that disables its own component finds the slots filled and Disable can
    // undo them.
    c->OnEnable();
}

void Lifecycle::Disable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    Leave(updates_, c->updateSlot_);
    Leave(lateUpdates_, c->lateUpdateSlot_);
    c->OnDisable();
}

void Lifecycle::EndBuild() {
    if (--buildDepth_ > 0) return;
    // A wake may build again (and end that build here, with a batch of its own), so the batch
    // is taken out of the pending list; the emptied lists are kept for later builds.
    std::vector<Ref<Component>> batch;
    if (!spareBatches_.empty()) {
        batch = std::move(spareBatches_.back());
        spareBatches_.pop_back();
    }
    batch.swap(pendingAwake_);
    for (auto& ref : batch) {
        Component* c = ref.get();
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        Awaken(c);
        // Awake may have destroyed, disabled or deactivated the component, so its state is read
        // afresh.
        if (c->IsAlive() && c->enabled_ && c->gameObject()->activeInHierarchy()) Enable(c);
    }
    batch.clear();
    spareBatches_.push_back(std::move(batch));
}

void Lifecycle::RunStart() {
    std::vector<Ref<Component>> batch;
    batch.swap(startQueue_);
    for (auto& ref : batch) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared before the active check; otherwise Enable would take a skipped component for one
        // still queued and not add it again.
        c->queuedForStart_ = false;
        if (c->started_) continue;
        if (!c->isActiveAndEnabled()) continue; // queued again when enabled
        c->started_ = true;
        Guarded("Start", c, [c] { c->Start(); });
    }
}

void Lifecycle::RunList(UpdateList& list, bool late) {
    // Components enabled during this phase are appended and first run next frame.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        if (!c || !c->started_) continue;
        if (late)
            Guarded("LateUpdate", c, [c] { c->LateUpdate(); });
        else
            Guarded("Update", c, [c] { c->Update(); });
    }
    // With 200 entries, 100 holes stay (200 is not above 200) and 101 are squeezed out. This waits
    // until the loop is over because it changes slots.
    if (list.holes > 64 && list.holes * 2 > list.items.size()) {
        size_t w = 0;
        for (Component* c : list.items) {
            if (!c) continue;
            (late ? c->lateUpdateSlot_ : c->updateSlot_) = int(w);
            list.items[w++] = c;
        }
        list.items.resize(w);
        list.holes = 0;
    }
}

} // namespace host
