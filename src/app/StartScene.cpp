/*
 * Fills the entry scene with one GameStart object or, when online start-up is off, creates nothing
 * and asks the current engine for the level screen.
 */
#include "app/StartScene.h"

#include "app/Scenes.h"
#include "app/startup/GameStart.h"
#include "host/engine/Engine.h"

namespace tangle {

void BuildStartScene(bool onlineStartup) {
    if (!onlineStartup) {
        host::Engine::Current().LoadScene(GameplaySceneName);
        return;
    }
    host::GameObject::Create("GameStart")->AddComponent<startup::GameStart>();
}

} // namespace tangle
