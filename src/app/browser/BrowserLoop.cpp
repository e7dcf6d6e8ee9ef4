/*
 * Hands jobs to the browser's timer through a heap-allocated record that RunQueued takes back.
 */
#include "app/browser/BrowserLoop.h"

#include <emscripten.h>

namespace tangle::browser {

namespace {
struct Queued {
    std::weak_ptr<bool> owner;
    std::function<void()> job;
};

void RunQueued(void* data) {
    // Takes ownership back, so the record is freed whether or not the job runs.
    std::unique_ptr<Queued> queued(static_cast<Queued*>(data));
    if (queued->owner.lock()) queued->job();
}
} // namespace

void BrowserLoop::RunLater(double seconds, std::weak_ptr<bool> owner, std::function<void()> job) {
    auto* queued = new Queued{std::move(owner), std::move(job)};
    // Whole milliseconds: 0.0125 s becomes 12, and zero or less becomes 0.
    emscripten_async_call(&RunQueued, queued, seconds > 0 ? int(seconds * 1000) : 0);
}

} // namespace tangle::browser
