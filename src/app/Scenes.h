// Scenes: registers the game's templates and its scenes with an engine, in build order:
// scene 0 "Start" (entry point) and scene 1 "Gameplay" (the level screen).
#pragma once

#include <optional>
#include <vector>

#include "game/board/level/LevelFile.h"
#include "host/engine/EngineFwd.h"

namespace tangle {

inline constexpr const char* StartSceneName = "Start";
inline constexpr const char* GameplaySceneName = "Gameplay";

struct SceneOptions {
    // The level list the level builder plays; the shipped set under "levels" when not given.
    std::optional<std::vector<LevelFile>> levels;
    // The start scene runs the online start-up (loading view, bootstrap, sign-in) before the
    // level screen; off: it goes straight to the level screen (headless level drivers, level
    // pictures, and tests of the level screen that stand in their own online flow).
    bool onlineStartup = true;
};

void RegisterScenes(host::Engine& engine, SceneOptions options = {});

// What happens when the application starts: the shared audio manager is made, then the first
// scene of the build is loaded (after the current frame).
void LaunchApplication(host::Engine& engine);

// The shipped level set, in index order.
std::vector<LevelFile> ShippedLevels();

} // namespace tangle
