#include "app/StartScene.h"

#include "app/Scenes.h"
#include "host/engine/Engine.h"

namespace tangle {

void BuildStartScene() {
    host::Engine::Current().LoadScene(GameplaySceneName);
}

} // namespace tangle
