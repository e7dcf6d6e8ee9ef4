// Frame tasks: the started tasks of one engine (see Task.h). In the task phase of a frame
// each task whose wait is over resumes, in order of starting; a wait made during that phase
// is first checked in the next frame. A task whose runner is destroyed never resumes again;
// its coroutine frames are dropped in the destruction phase.
#pragma once

#include <memory>
#include <vector>

#include "host/time/Clock.h"
#include "host/time/Task.h"

namespace host {

class FrameTasks {
  public:
    explicit FrameTasks(const Clock& clock) : clock_(clock) {}

    // Runs the task at once up to its first wait; it belongs to `runner` from then on.
    TaskHandle Start(Component* runner, Task task);
    void StopAll(const Component* runner);
    // The task phase of a frame.
    void ResumeReady();
    // Drops the tasks that ended, were stopped or lost their runner.
    void DropEnded();
    void Clear() { tasks_.clear(); }

  private:
    bool WaitIsOver(const Task::WaitState& wait) const;

    const Clock& clock_;
    std::vector<std::shared_ptr<TaskRoot>> tasks_;
};

} // namespace host
