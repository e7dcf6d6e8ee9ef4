/*
 * Owns one engine's tweens in two lists. Add puts a new tween in pending_; the Tweens phase admits
 * those from earlier frames to running_, advances them all, then sweeps out the dead. Killing only
 * marks a tween, so running_ changes solely within that phase. Queries look at both lists and skip
 * dead entries still waiting for the sweep.
 */
#include "host/tween/TweenSystem.h"

#include <algorithm>

#include "host/engine/Engine.h"
#include "host/tween/TweenState.h"

namespace host {

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {
    // The callback captures this, so the service has to stay at one address while the engine runs
    // its phases.
    engine.OnPhase(FramePhase::Tweens, [this] { Advance(); });
}

TweenSystem::~TweenSystem() {
    for (auto* list : {&running_, &pending_})
        for (auto& s : *list)
            s->ReleaseCallbacks();
}

TweenSystem& TweenSystem::For(const Object* target) {
    if (auto* g = dynamic_cast<const GameObject*>(target))
        return g->engine().Service<TweenSystem>();
    // A component without a game object has no engine to ask and falls through to the current one.
    if (auto* c = dynamic_cast<const Component*>(target); c && c->gameObject())
        return c->engine().Service<TweenSystem>();
    return Engine::Current().Service<TweenSystem>();
}

void TweenSystem::Add(std::shared_ptr<TweenState> tween) {
    tween->createdFrame = engine_.FrameCount();
    pending_.push_back(std::move(tween));
}

void TweenSystem::AdmitPending() {
    const long long frame = engine_.FrameCount();
    size_t kept = 0;
    for (auto& s : pending_) {
        // In frame 42 a tween stamped 41 is admitted and one stamped 42 stays. Those kept are
        // packed to the front in their old order, then the tail is cut.
        if (s->createdFrame < frame)
            running_.push_back(std::move(s));
        else
            pending_[kept++] = std::move(s);
    }
    pending_.resize(kept);
}

void TweenSystem::Advance() {
    if (!pending_.empty()) AdmitPending();
    const Clock& time = engine_.Time();
    // Callbacks may add tweens (to pending_) but never touch running_, so indexing is safe.
    for (size_t i = 0, n = running_.size(); i < n; ++i) {
        TweenState& s = *running_[i];
        s.Advance(s.unscaled ? time.unscaledDeltaTime : time.deltaTime);
    }
    // Must run after the loop above: erasing during it would shift the indices.
    auto gone = [](std::shared_ptr<TweenState>& s) {
        if (s->Alive()) return false;
        s->ReleaseCallbacks();
        return true;
    };
    running_.erase(std::remove_if(running_.begin(), running_.end(), gone), running_.end());
}

int TweenSystem::Kill(const Object* key, bool complete) {
    int count = 0;
    // Completing may start new tweens on the same target; those are left running.
    std::vector<std::shared_ptr<TweenState>> hit;
    for (auto* list : {&running_, &pending_})
        for (auto& s : *list)
            if (s->key == key && s->Alive()) hit.push_back(s);
    for (auto& s : hit) {
        // Completing an earlier tween may have ended this one, which then must not be counted.
        if (!s->Alive()) continue;
        s->Stop(complete);
        ++count;
    }
    return count;
}

bool TweenSystem::IsTweening(const Object* key) const {
    for (auto* list : {&running_, &pending_})
        for (auto& s : *list)
            if (s->key == key && s->Alive()) return true;
    return false;
}

int TweenSystem::ActiveCount() const {
    int count = 0;
    for (auto* list : {&running_, &pending_})
        for (auto& s : *list)
            count += s->Alive() ? 1 : 0;
    return count;
}

} // namespace host
