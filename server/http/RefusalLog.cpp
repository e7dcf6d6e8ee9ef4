/*
 * Caps refusal lines per time window and sums up the rest. Refused and Flush both roll the window
 * over through StartWindowIfOver, which writes the old window's summary before it resets the
 * count. The mutex guards this state; only windowSeen_ is read without it.
 */
#include "server/http/RefusalLog.h"

#include <algorithm>
#include <vector>

#include "server/http/ServerLog.h"

namespace tangle::server {

namespace {
// Kinds named in one summary line; the rest are counted together.
constexpr size_t kKindsShown = 5;
} // namespace

RefusalLog::RefusalLog(std::function<int64_t()> clock, int64_t windowSeconds, int linesPerWindow)
    : clock_(std::move(clock)), windowSeconds_(windowSeconds), linesPerWindow_(linesPerWindow) {
    windowStart_ = clock_();
    windowSeen_ = windowStart_;
}

void RefusalLog::Refused(const std::string& kind, const std::string& line) {
    std::lock_guard lock(mutex_);
    StartWindowIfOver(clock_());
    if (written_ < linesPerWindow_) {
        ++written_;
        LogLine(line);
        return;
    }
    ++suppressed_[kind];
}

void RefusalLog::Flush() {
    int64_t now = clock_(), start = windowSeen_.load(std::memory_order_relaxed);
    if (now >= start && now < start + windowSeconds_) return; // the window goes on
    // Checked again under the lock: of two threads that saw the window end, the second finds it
    // renewed.
    std::lock_guard lock(mutex_);
    StartWindowIfOver(clock_());
}

// The window and its line count stay, so later refusals may bring another summary with the same
// start.
void RefusalLog::FlushNow() {
    std::lock_guard lock(mutex_);
    WriteSummary();
}

void RefusalLog::StartWindowIfOver(int64_t now) {
    // With start 100 and 60 seconds, 159 is inside and 160 is over; a clock set back also ends the
    // window.
    if (now < windowStart_ + windowSeconds_ && now >= windowStart_) return;
    // Must come before windowStart_ changes, as the summary prints it.
    WriteSummary();
    windowStart_ = now;
    windowSeen_ = now;
    written_ = 0;
}

void RefusalLog::WriteSummary() {
    if (suppressed_.empty()) return;
    std::vector<std::pair<std::string, int64_t>> kinds(suppressed_.begin(), suppressed_.end());
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    int64_t total = 0, others = 0;
    std::string detail;
    for (size_t i = 0; i < kinds.size(); ++i) {
        total += kinds[i].second;
        if (i < kKindsShown) {
            detail += (i ? ", " : "") + std::to_string(kinds[i].second) + " " + kinds[i].first;
        } else {
            others += kinds[i].second;
        }
    }
    // Counts requests, not kinds: 9, 7, 5, 4, 2, 1, 1 give a total of 29 and "2 of other kinds".
    if (others) detail += ", " + std::to_string(others) + " of other kinds";
    LogLine("refused " + std::to_string(total) + " more requests since " +
            std::to_string(windowStart_) + " without a line each (" +
            std::to_string(linesPerWindow_) + " lines per " + std::to_string(windowSeconds_) +
            " s): " + detail);
    suppressed_.clear();
}

} // namespace tangle::server
