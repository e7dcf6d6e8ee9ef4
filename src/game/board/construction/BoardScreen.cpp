#include "game/board/construction/BoardScreen.h"

#include "game/board/construction/BoardTemplates.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/RollMovableManager.h"
#include "game/board/rolls/RollsManager.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"

namespace tangle {

BoardScreen BuildBoardScreen(host::Engine& engine, host::GameObject* owner) {
    host::Transform* parent = owner ? owner->transform() : nullptr;
    BoardScreen screen;
    screen.spawner = engine.CreateObject("LevelSpawner", parent)->AddComponent<LevelSpawner>();
    ConfigureLevelSpawner(*screen.spawner, owner);
    screen.rollsManager = engine.CreateObject("RollsManager", parent)->AddComponent<RollsManager>();
    ConfigureRollsManager(*screen.rollsManager);
    screen.movable =
        engine.CreateObject("RollMovableManager", parent)->AddComponent<RollMovableManager>();
    screen.spawner->rollsManager = screen.rollsManager;
    screen.rollsManager->levelSpawner = screen.spawner;
    screen.movable->levelSpawner = screen.spawner;
    return screen;
}

host::GameObject* CreateBoardCamera(host::Engine& engine) {
    const BoardLayout layout;
    host::GameObject* object = engine.CreateObject("Main Camera");
    object->SetTag("MainCamera");
    object->transform()->SetPosition(layout.cameraPosition);
    object->transform()->SetEulerAngles(layout.cameraEuler);
    object->AddComponent<host::Camera>()->fieldOfView = layout.cameraFieldOfView;
    return object;
}

} // namespace tangle
