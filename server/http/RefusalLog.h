// Refused requests are worth a log line, but anyone can send them: a flood must not become a
// flood of lines. Within each window the first few refusals are written as they come; the rest
// are counted by kind, and the first call after the window has ended writes one summary line
// for them. Time comes from the server's clock, so tests move it instead of waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace tangle::server {

class RefusalLog {
  public:
    static constexpr int64_t DefaultWindowSeconds = 60;
    static constexpr int DefaultLinesPerWindow = 20;

    explicit RefusalLog(std::function<int64_t()> clock,
                        int64_t windowSeconds = DefaultWindowSeconds,
                        int linesPerWindow = DefaultLinesPerWindow);

    // `kind` groups refusals in the summary (a fixed text: no token, no request data); `line`
    // is written as it stands while the window has room.
    void Refused(const std::string& kind, const std::string& line);
    // Writes the summary of a window that has ended; called on every request and at stop.
    void Flush();
    // Writes the summary of the current window now, whether it has ended or not.
    void FlushNow();

  private:
    void StartWindowIfOver(int64_t now); // with mutex_ held
    void WriteSummary();                 // with mutex_ held

    std::function<int64_t()> clock_;
    const int64_t windowSeconds_;
    const int linesPerWindow_;
    std::mutex mutex_;
    int64_t windowStart_ = 0;
    // windowStart_ for the check of every request, which takes the lock only when it changes.
    std::atomic<int64_t> windowSeen_{0};
    int written_ = 0;
    std::map<std::string, int64_t> suppressed_; // by kind
};

} // namespace tangle::server
