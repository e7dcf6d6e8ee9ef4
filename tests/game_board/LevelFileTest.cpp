/*
 * Checks which names in a folder count as levels, and their order, against real files in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../host/TempDir.h"
#include "game/board/level/LevelFile.h"
#include "host/engine/Engine.h"

namespace tangle::test {
namespace {

TEST(LevelFile, AFolderListsOnlyItsLevelFilesInNameOrder) {
    testing_support::TempDir dir;
    host::Engine engine;
    engine.SetAssetRoot(dir.path());
    // Near misses surround two good names: too few or too many digits, a letter, a suffix, a
    // capital. 002 is written before 000.
    const char* files[] = {"level_002.json",  "level_000.json", "level_1.json",
                           "level_0001.json", "level_00a.json", "level_003.json.bak",
                           "Level_004.json",  "notes.txt",      "xlevel_005.json"};
    for (const char* name : files)
        testing_support::WriteBytes(dir / ("levels/" + std::string(name)), "{}");
    // A folder with a fitting name must not be listed.
    std::filesystem::create_directories(dir / "levels/level_006.json");

    std::vector<std::string> listed;
    for (const LevelFile& f : LevelFile::ListFolder("levels"))
        listed.push_back(f.ResourcePath());
    EXPECT_EQ(listed, (std::vector<std::string>{"levels/level_000.json", "levels/level_002.json"}));
}

} // namespace
} // namespace tangle::test
