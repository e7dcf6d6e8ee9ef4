// The log: three levels. Warnings and errors are written to standard error; information
// lines only once the program asks for them (a --verbose option). A LogCapture records every
// line of every level while it lives (tests assert on exact lines) and can silence the output.
// Never log a secret; tokens only through Log::MaskToken.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace host {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void Info(const std::string& text) { Write(LogLevel::Info, text); }
    static void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
    static void Error(const std::string& text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, const std::string& text);
    // Whether a line of this level would be recorded or shown: a long line need not be made
    // when no one reads it.
    static bool Wanted(LogLevel level);

    // The first 16 characters followed by "...", for purchase and bearer tokens.
    static std::string MaskToken(const std::string& token);
    // Whether lines also go to standard error (default true).
    static void SetEchoToStderr(bool on);
    // The lowest level written to standard error (default Warning; Info for every line).
    static void SetEchoLevel(LogLevel lowest);
};

// Records the log while it lives; nests (the innermost and every outer one record).
class LogCapture {
  public:
    explicit LogCapture(bool silence = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts() const;
    bool Contains(const std::string& exactLine) const;
    bool ContainsSubstring(const std::string& part) const;
    size_t Count(LogLevel level) const;
    void Clear();

  private:
    friend class Log;
    void Add(LogLevel level, const std::string& text);
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    bool silence_;
};

} // namespace host
