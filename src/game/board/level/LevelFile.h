// LevelFile: one entry of the level builder's ordered level list — a packaged text resource
// read when the level is first built, or a text given directly (tests, tools). The text is
// read and parsed into its records once; every later build (a retry, a replay) and every
// copy of the entry shares that reading.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "levelformat/LevelData.h"

namespace tangle {

class LevelFile {
  public:
    static LevelFile FromResource(std::string resourcePath);
    static LevelFile FromText(std::string text);
    // Every "level_NNN.json" directly under the resource folder, in name order.
    static std::vector<LevelFile> ListFolder(const std::string& resourceFolder);

    // What one reading of the level gave: whether there was no text at all (a missing or
    // empty resource, or one longer than any level may be, with the reason in readFault),
    // the text without its version prefix, whether it parsed into records, and the records,
    // or why they cannot be played (a text that does not parse, or a level with no grid or
    // nothing on it).
    struct Reading {
        bool empty = true;
        std::string readFault;
        std::string text;
        bool parsed = false;
        std::optional<LevelData> level;
        std::string fault;
    };

    // The level text; empty when the resource is missing, or longer than any level may be
    // (then with the reason in *fault), so a huge file is never read whole.
    std::string Text(std::string* fault = nullptr) const;
    // Read and parsed on the first call, the same reading afterwards.
    const Reading& Read() const;
    const std::string& ResourcePath() const { return resourcePath_; }

  private:
    struct Cache {
        std::once_flag once;
        Reading reading;
    };

    std::string resourcePath_;
    std::string text_;
    std::shared_ptr<Cache> cache_ = std::make_shared<Cache>();
};

} // namespace tangle
