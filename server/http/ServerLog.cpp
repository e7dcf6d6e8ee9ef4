/*
 * Serialises the log: one mutex covers both the swap of the sink and each write through it, so
 * lines from different threads do not interleave.
 */
#include "server/http/ServerLog.h"

#include <iostream>
#include <mutex>

namespace tangle::server {

namespace {
std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
} // namespace

void LogLine(const std::string& text) {
    std::lock_guard lock(Mutex());
    if (Sink()) {
        // The sink runs with the mutex held, so it must not call LogLine or SetLogSink itself.
        Sink()(text);
    } else {
        std::cerr << "tangle-server: " << text << "\n";
    }
}

void SetLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(Mutex());
    Sink() = std::move(sink);
}

std::string MaskToken(const std::string& token) {
    if (token.empty()) return "<empty>";
    if (token.size() <= 16) return token;
    return token.substr(0, 16) + "...";
}

} // namespace tangle::server
