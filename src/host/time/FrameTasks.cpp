/*
 * Starts coroutine tasks, checks their waits and removes those that are over. Stopping only sets a
 * flag on the shared TaskRoot; the sweeps in ResumeReady and DropEnded erase it, and its coroutine
 * frames are destroyed with the last shared pointer.
 */
#include "host/time/FrameTasks.h"

#include <algorithm>

#include "host/objects/Component.h"

namespace host {

TaskHandle FrameTasks::Start(Component* runner, Task task) {
    if (!runner || !runner->IsAlive() || !task.Valid()) return {};
    auto root = std::make_shared<TaskRoot>();
    root->outer = task.Release();
    root->leaf = root->outer;
    root->runner = runner;
    root->runnerAlive = runner->alive_;
    // Must be set before the first Resume, since children take the root from their parent's
    // promise.
    root->outer.promise().root = root.get();
    root->Resume();
    // A task that finishes without waiting is not stored, so its handle reports that it is not
    // running.
    if (!root->finished) tasks_.push_back(root);
    return TaskHandle(root);
}

void FrameTasks::StopAll(const Component* runner) {
    for (auto& t : tasks_)
        if (t->runner == runner) t->stopped = true;
}

bool FrameTasks::WaitIsOver(const Task::WaitState& w) const {
    using K = Task::WaitState::Kind;
    switch (w.kind) {
    case K::None:
        return true;
    case K::NextFrame:
        // A wait made in frame 10 can end in frame 11 at the earliest, even Seconds(0).
        return clock_.frameCount > w.frame;
    case K::GameTime:
        return clock_.frameCount > w.frame && clock_.time + Clock::Slack >= w.until;
    case K::RealTime:
        return clock_.frameCount > w.frame && clock_.realtimeSinceStartup + Clock::Slack >= w.until;
    case K::Until:
        return clock_.frameCount > w.frame && w.predicate && w.predicate();
    case K::Child:
        // Not expected on a leaf: while a child waits, the leaf is that child.
        return false;
    }
    return false;
}

void FrameTasks::ResumeReady() {
    // Tasks started during this phase are appended and wait for the next frame.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        // The copy keeps the task alive and reachable if resuming it starts others and tasks_
        // reallocates.
        std::shared_ptr<TaskRoot> t = tasks_[i];
        if (t->stopped || t->finished || t->runnerAlive.expired()) continue;
        if (WaitIsOver(t->leaf.promise().wait)) t->Resume();
    }
    tasks_.erase(std::remove_if(
                     tasks_.begin(), tasks_.end(),
                     [](const std::shared_ptr<TaskRoot>& t) { return t->finished || t->stopped; }),
                 tasks_.end());
}

void FrameTasks::DropEnded() {
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [](const std::shared_ptr<TaskRoot>& t) {
                                    return t->runnerAlive.expired() || t->stopped || t->finished;
                                }),
                 tasks_.end());
}

} // namespace host
