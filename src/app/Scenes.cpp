/*
 * Wires an engine up for the game, then starts it: RegisterScenes must have run before
 * LaunchApplication, which picks its scene by index and not by name.
 */
#include "app/Scenes.h"

#include "app/GameplayScene.h"
#include "app/StartScene.h"
#include "app/cloud/ProgressNotices.h"
#include "game/audio/AudioManager.h"
#include "game/board/construction/BoardTemplates.h"
#include "host/engine/Engine.h"

namespace tangle {

namespace {
constexpr const char* ShippedLevelFolder = "levels";
}

std::vector<LevelFile> ShippedLevels() {
    return LevelFile::ListFolder(ShippedLevelFolder);
}

void RegisterScenes(host::Engine& engine, SceneOptions options) {
    ConnectProgressToOnlineLayer(engine);
    RegisterBoardTemplates(engine);
    // Start has to be registered first, since LaunchApplication loads scene 0. The builders run
    // later, so each lambda holds its own copy of the options.
    engine.RegisterScene(StartSceneName,
                         [online = options.onlineStartup] { BuildStartScene(online); });
    engine.RegisterScene(GameplaySceneName,
                         [options = std::move(options)] { BuildGameplayScene(options); });
}

void LaunchApplication(host::Engine& engine) {
    // EnsureInstanceExists is given no engine, so this one is made current first.
    engine.MakeCurrent();
    AudioManager::EnsureInstanceExists();
    engine.LoadScene(0);
}

} // namespace tangle
