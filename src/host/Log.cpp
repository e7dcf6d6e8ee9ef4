/*
 * Hands each log line, under one lock, to the registered captures and then, if the settings allow,
 * to standard error. LogCapture objects enter the shared list when constructed and leave it when
 * destroyed, so the list holds plain pointers and owns nothing. Locks are taken in one order,
 * registryMutex and then a capture's own mutex_; the query methods take only the second.
 */
#include "host/Log.h"

#include <algorithm>
#include <cstdio>

namespace host {

namespace {
// Guards the three variables below. Write holds it from start to end, so its lines from several
// threads do not mix.
std::mutex registryMutex;
std::vector<LogCapture*> captures;
bool echo = true;
LogLevel echoFrom = LogLevel::Warning;
} // namespace

void Log::SetEchoToStderr(bool on) {
    std::lock_guard lock(registryMutex);
    echo = on;
}

void Log::SetEchoLevel(LogLevel lowest) {
    std::lock_guard lock(registryMutex);
    echoFrom = lowest;
}

void Log::Write(LogLevel level, const std::string& text) {
    std::lock_guard lock(registryMutex);
    bool silenced = false;
    for (LogCapture* c : captures) {
        c->Add(level, text);
        // The loop does not stop at a silencing capture: the output is already decided, but the
        // remaining captures must still get the line.
        silenced = silenced || c->silence_;
    }
    if (echo && !silenced && level >= echoFrom) {
        const char* prefix = level == LogLevel::Info      ? ""
                             : level == LogLevel::Warning ? "warning: "
                                                          : "error: ";
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    }
}

bool Log::Wanted(LogLevel level) {
    std::lock_guard lock(registryMutex);
    // A capture records at each level, so while one lives even an Info line is wanted; with none,
    // the default echoFrom leaves Info unwanted and Warning wanted.
    return !captures.empty() || (echo && level >= echoFrom);
}

std::string Log::MaskToken(const std::string& token) {
    if (token.size() <= 16) return token + "...";
    return token.substr(0, 16) + "...";
}

LogCapture::LogCapture(bool silence) : silence_(silence) {
    std::lock_guard lock(registryMutex);
    captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(registryMutex);
    // Write calls Add under this same lock, so once the pointer is erased no thread can reach the
    // capture through the list.
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

void LogCapture::Add(LogLevel level, const std::string& text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, text});
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_)
        out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(const std::string& exactLine) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text == exactLine; });
}

bool LogCapture::ContainsSubstring(const std::string& part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return std::count_if(lines_.begin(), lines_.end(),
                         [&](const LogLine& l) { return l.level == level; });
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace host
