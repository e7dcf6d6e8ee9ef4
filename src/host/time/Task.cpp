/*
 * Records what a coroutine waits for and drives a chain of nested coroutines. Each wait makes its
 * coroutine the root's leaf, so TaskRoot::Resume continues at the innermost one and climbs to the
 * parents as children finish.
 */
#include "host/time/Task.h"

#include "host/Log.h"
#include "host/engine/Engine.h"

namespace host {

void Task::ChildAwaiter::await_resume() {
    if (child && child.promise().error) {
        // The exception is copied out first because the promise holding it dies with the frame.
        // Clearing child keeps the destructor from destroying it twice.
        auto e = child.promise().error;
        child.destroy();
        child = {};
        std::rethrow_exception(e);
    }
}

void TaskHandle::Stop() {
    if (auto r = root_.lock()) r->stopped = true;
}

bool TaskHandle::IsRunning() const {
    auto r = root_.lock();
    return r && !r->stopped && !r->finished && !r->runnerAlive.expired();
}

namespace Wait {

bool Awaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    auto& p = h.promise();
    p.wait = state;
    Engine* e = Engine::CurrentOrNull();
    p.wait.frame = e ? e->FrameCount() : 0;
    if (e) {
        // Turns the relative delay into an absolute time: Seconds(0.5f) at game time 12 waits
        // until 12.5.
        if (state.kind == Task::WaitState::Kind::GameTime) p.wait.until += e->Time().time;
        if (state.kind == Task::WaitState::Kind::RealTime)
            p.wait.until += e->Time().realtimeSinceStartup;
    }
    if (p.root) p.root->leaf = h;
    return true;
}

Awaiter NextFrame() {
    return Awaiter{{Task::WaitState::Kind::NextFrame}};
}
Awaiter Seconds(float s) {
    return Awaiter{{Task::WaitState::Kind::GameTime, s}};
}
Awaiter RealSeconds(float s) {
    return Awaiter{{Task::WaitState::Kind::RealTime, s}};
}
Awaiter Until(std::function<bool()> pred) {
    return Awaiter{{Task::WaitState::Kind::Until, 0, 0, std::move(pred)}};
}
Awaiter While(std::function<bool()> pred) {
    return Until([p = std::move(pred)] { return !p(); });
}

} // namespace Wait

void TaskRoot::Resume() {
    Task::Handle h = leaf;
    h.promise().wait.kind = Task::WaitState::Kind::None;
    h.resume();
    while (h.done()) {
        if (h == outer) {
            finished = true;
            if (auto e = h.promise().error) {
                try {
                    std::rethrow_exception(e);
                } catch (const std::exception& ex) {
                    Log::Error(std::string("Task ended with an exception: ") + ex.what());
                } catch (...) {
                    Log::Error("Task ended with an unknown exception");
                }
            }
            return;
        }
        // Read before the parent resumes, because the parent then destroys the finished child's
        // frame.
        Task::Handle parent = h.promise().parent;
        leaf = parent;
        parent.promise().wait.kind = Task::WaitState::Kind::None;
        parent.resume();
        // If the parent waits again, it is not done and the loop ends, with leaf already set by
        // the new wait.
        h = parent;
    }
}

void TaskRoot::DestroyFrames() {
    // Destroying the outer frame is enough: each suspended parent holds its child in a
    // ChildAwaiter, whose destructor destroys the next frame down.
    if (outer) outer.destroy();
    outer = leaf = {};
}

} // namespace host
