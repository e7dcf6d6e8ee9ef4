/*
 * Resolves an index, with or without a level file, to the list of levels to play and the parsed
 * level at that index. Both routes end in the level's text, which one shared parse checks, so a
 * level that does not parse fails here with its source named in the message.
 */
#include "app/LevelChoice.h"

#include "app/Scenes.h"
#include "base/TextFile.h"
#include "levelformat/LevelLimits.h"

namespace tangle {

std::optional<ChosenLevel> ChooseLevel(const std::optional<std::string>& file, int index,
                                       std::string& error) {
    if (index < 0 || index > MaxLevelIndex) {
        error = "level index " + std::to_string(index) + " is outside 0 to " +
                std::to_string(MaxLevelIndex);
        return std::nullopt;
    }
    ChosenLevel chosen;
    chosen.levels = ShippedLevels();
    std::string text;
    if (file) {
        std::string why;
        auto read = base::ReadTextFile(*file, LevelLimits::MaxTextBytes, &why);
        if (!read) {
            error = *file + ": " + why;
            return std::nullopt;
        }
        text = std::move(*read);
        // With 3 shipped levels, index 5 grows the list to 6 and leaves entries 3 and 4
        // default-made; an index below 3 replaces that shipped level.
        if (chosen.levels.size() <= size_t(index)) chosen.levels.resize(size_t(index) + 1);
        chosen.levels[size_t(index)] = LevelFile::FromText(text);
    } else if (size_t(index) < chosen.levels.size()) {
        // An empty error is the sign of success here, so the caller must pass error in empty.
        text = chosen.levels[size_t(index)].Text(&error);
        if (!error.empty()) return std::nullopt;
    } else {
        error = "there is no shipped level " + std::to_string(index) + " (the set has " +
                std::to_string(chosen.levels.size()) + " levels)";
        return std::nullopt;
    }
    std::string fault;
    auto level = LevelData::Load(text, &fault);
    if (!level) {
        error = (file ? *file : "shipped level " + std::to_string(index)) + ": " + fault;
        return std::nullopt;
    }
    chosen.level = std::move(*level);
    return chosen;
}

int BusiestShippedLevelIndex() {
    const std::vector<LevelFile> levels = ShippedLevels();
    size_t best = 0, bestSize = 0;
    // Size is the length of the level's text. The strict comparison keeps the first of equally
    // large levels, and an empty set gives 0.
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].Text().size() > bestSize) {
            bestSize = levels[i].Text().size();
            best = i;
        }
    return int(best);
}

} // namespace tangle
