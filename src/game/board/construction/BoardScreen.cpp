/*
 * Creates the three managers of a level screen, records them in the engine's board and binds each
 * to it; a separate call makes the camera. The returned struct holds plain pointers to these
 * objects and to the board.
 */
#include "game/board/construction/BoardScreen.h"

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/BoardTemplates.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/RollMovableManager.h"
#include "game/board/rolls/RollsManager.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"

namespace tangle {

BoardScreen BuildBoardScreen(host::Engine& engine, host::GameObject* owner,
                             host::GameObject* anchorOwner) {
    host::Transform* parent = owner ? owner->transform() : nullptr;
    BoardScreen screen;
    screen.spawner = engine.CreateObject("LevelSpawner", parent)->AddComponent<LevelSpawner>();
    ConfigureLevelSpawner(*screen.spawner, anchorOwner);
    screen.rollsManager = engine.CreateObject("RollsManager", parent)->AddComponent<RollsManager>();
    ConfigureRollsManager(*screen.rollsManager);
    screen.movable =
        engine.CreateObject("RollMovableManager", parent)->AddComponent<RollMovableManager>();

    BoardContext& board = BoardContext::Of(engine);
    // The board gets all three managers before the first Bind, so a manager can already reach the
    // others through it while binding. Building a second screen on the same engine points the
    // board at the newer managers.
    board.spawner = screen.spawner;
    board.rollsManager = screen.rollsManager;
    board.movable = screen.movable;
    screen.spawner->Bind(board);
    screen.rollsManager->Bind(board);
    screen.movable->Bind(board);
    screen.board = &board;
    return screen;
}

BoardScreen BuildBoardScreen(host::Engine& engine, host::GameObject* owner) {
    return BuildBoardScreen(engine, owner, owner);
}

host::GameObject* CreateBoardCamera(host::Engine& engine) {
    // The pose comes from a default BoardLayout, as the spawner's anchors do in
    // ConfigureLevelSpawner, so changing those defaults moves both.
    const BoardLayout layout;
    host::GameObject* object = engine.CreateObject("Main Camera");
    object->SetTag("MainCamera");
    object->transform()->SetPosition(layout.cameraPosition);
    object->transform()->SetEulerAngles(layout.cameraEuler);
    object->AddComponent<host::Camera>()->fieldOfView = layout.cameraFieldOfView;
    return object;
}

} // namespace tangle
