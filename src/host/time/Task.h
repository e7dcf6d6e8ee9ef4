// Frame tasks: C++20 coroutines that suspend and resume across frames on the main thread.
//
//   Task Flow() {
//       co_await Wait::Seconds(0.5f);           // game time (scaled)
//       co_await Wait::RealSeconds(1.f);        // unscaled time
//       co_await Wait::NextFrame();
//       co_await Wait::Until([&] { return done; });
//       co_await OtherTask();                   // runs the child to its end first
//   }
//   TaskHandle h = component->StartTask(Flow());
//
// Lifetime model: a started task belongs to its runner component. It runs at once up to
// its first wait, then the engine checks its wait once per frame (in the task phase) and
// resumes it when the wait is over. When the runner is destroyed or the handle is stopped,
// the coroutine frames are destroyed without being resumed: the task ends silently and
// nothing after its current wait runs. A wait created during a frame is first checked in
// the next frame. A child that finishes without waiting runs inline (no extra frame).
// An exception escaping a task is logged as an error and ends that task.
//
// GCC 12 destroys some temporaries of a co_await expression twice: a predicate lambda that
// captures values with destructors (strings, shared pointers, std::function) must not be a
// temporary inside the co_await. Name it first:
//   std::function<bool()> ready = [name] { return IsReady(name); };
//   co_await Wait::Until(ready);
// Lambdas that capture only references or plain values are safe inline.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "host/engine/EngineFwd.h"

namespace host {

class Component;
struct TaskRoot;

class Task {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What the innermost suspended coroutine is waiting for.
    struct WaitState {
        enum class Kind { None, NextFrame, GameTime, RealTime, Until, Child } kind = Kind::None;
        double until = 0;
        long long frame = 0;
        std::function<bool()> predicate;
    };

    struct promise_type {
        TaskRoot* root = nullptr;
        Handle parent;
        WaitState wait;
        std::exception_ptr error;
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return bool(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // co_await on a child task.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P> bool await_suspend(std::coroutine_handle<P> parent);
        void await_resume();
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Stops a started task; empty handles and finished tasks are ignored.
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<TaskRoot> r) : root_(std::move(r)) {}
    void Stop();
    bool IsRunning() const;

  private:
    std::weak_ptr<TaskRoot> root_;
};

// Awaitables. Each records what the current coroutine waits for; the engine checks it.
namespace Wait {

struct Awaiter {
    Task::WaitState state;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const noexcept {}
};

Awaiter NextFrame();
Awaiter Seconds(float gameSeconds);
Awaiter RealSeconds(float realSeconds);
Awaiter Until(std::function<bool()> predicate);
Awaiter While(std::function<bool()> predicate);

} // namespace Wait

// One started task: the chain of coroutines from the outermost to the innermost waiting one.
struct TaskRoot {
    Task::Handle outer;
    Task::Handle leaf;
    const Component* runner = nullptr;
    std::weak_ptr<char> runnerAlive;
    bool stopped = false;
    bool finished = false;
    // Runs the chain from the leaf until it waits again or the outer coroutine ends.
    void Resume();
    void DestroyFrames();
    ~TaskRoot() { DestroyFrames(); }
};

template <class P> bool Task::ChildAwaiter::await_suspend(std::coroutine_handle<P> parentH) {
    auto parent = Handle::from_address(parentH.address());
    TaskRoot* root = parent.promise().root;
    child.promise().root = root;
    child.promise().parent = parent;
    parent.promise().wait.kind = WaitState::Kind::Child;
    if (root) root->leaf = child;
    child.resume();
    if (child.done()) {
        if (root) root->leaf = parent;
        parent.promise().wait.kind = WaitState::Kind::None;
        return false; // finished without waiting: continue the parent inline
    }
    return true;
}

} // namespace host
