// LevelFile: one entry of the level builder's ordered level list — a packaged text resource
// read when the level is built, or a text given directly (tests, tools).
#pragma once

#include <string>
#include <vector>

namespace tangle {

class LevelFile {
  public:
    static LevelFile FromResource(std::string resourcePath);
    static LevelFile FromText(std::string text);
    // Every "level_NNN.json" directly under the resource folder, in name order.
    static std::vector<LevelFile> ListFolder(const std::string& resourceFolder);

    // The level text; empty when the resource is missing, or longer than any level may be
    // (then with the reason in *fault), so a huge file is never read whole.
    std::string Text(std::string* fault = nullptr) const;
    const std::string& ResourcePath() const { return resourcePath_; }

  private:
    std::string resourcePath_;
    std::string text_;
};

} // namespace tangle
