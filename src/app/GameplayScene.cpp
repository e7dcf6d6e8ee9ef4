#include "app/GameplayScene.h"

#include "app/CameraFraming.h"
#include "app/GameplayHud.h"
#include "app/SharedManagers.h"
#include "app/effects/ScreenTransitions.h"
#include "app/effects/TapHints.h"
#include "game/audio/AudioManager.h"
#include "game/board/construction/BoardContext.h"
#include "game/board/construction/BoardScreen.h"
#include "game/board/construction/BoardTemplates.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolManager.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/CanvasScaler.h"

namespace tangle {

namespace {

// Canvas units between the framed level and the interface around it.
constexpr float FramingMargin = 24;

host::Camera* BuildCamera(const BoardLayout& layout) {
    auto* object = host::GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    object->transform()->SetPosition(layout.cameraPosition);
    object->transform()->SetEulerAngles(layout.cameraEuler);
    auto* camera = object->AddComponent<host::Camera>();
    camera->fieldOfView = layout.cameraFieldOfView;
    return camera;
}

// Keeps the camera on the built level, between the interface's top bar and tool row.
void FrameLevel(host::Camera& camera, LevelSpawner& spawner, host::GameObject* anchors,
                const GameplayHud& hud) {
    auto* framing = camera.gameObject()->AddComponent<CameraFraming>();
    framing->spawner = &spawner;
    framing->levelRoots = {spawner.gameObject(), anchors};
    framing->scaler = hud.scaler;
    framing->topInset = hud.topBarHeight + FramingMargin;
    framing->bottomInset = hud.toolRowHeight + FramingMargin;
    framing->sideInset = FramingMargin;
}

BoardScreen BuildBoard(const SceneOptions& options, host::GameObject* anchors,
                       const SharedManagers& managers) {
    host::Engine& engine = host::Engine::Current();
    // The anchors stay out of the builder: clearing a level removes everything it owns.
    BoardScreen board = BuildBoardScreen(engine, nullptr, anchors);
    board.spawner->levelsJson = options.levels ? *options.levels : ShippedLevels();
    // The board's sounds go to the audio manager that lives on across level screens.
    host::Ref<AudioManager> audio = managers.audio;
    board.board->feedback.playSound = [audio](const std::string& clipName) {
        if (audio) audio->Play(clipName);
    };
    return board;
}

// The economy managers live on from the first level screen; a later screen's copies remove
// themselves, so only the first call makes anything that stays.
SharedManagers EnsureEconomy() {
    AudioManager::EnsureInstanceExists();
    if (!CoinsManager::Instance())
        host::GameObject::Create("CoinsManager")->AddComponent<CoinsManager>();
    if (!ItemInventoryManager::Instance())
        host::GameObject::Create("ItemInventoryManager")->AddComponent<ItemInventoryManager>();
    EnsureToast();
    SharedManagers managers = SharedManagers::Current();
    managers.Connect();
    return managers;
}

} // namespace

void BuildGameplayScene(const SceneOptions& options) {
    host::Camera* camera = BuildCamera(BoardLayout{});
    const bool returning = bool(CoinsManager::Instance());
    const SharedManagers managers = EnsureEconomy();
    host::ui::Ui::EnsureEventSystem();

    host::GameObject* anchors = host::GameObject::Create("BoardAnchors");
    BoardScreen board = BuildBoard(options, anchors, managers);
    LevelSpawner* spawner = board.spawner;
    auto* flow = host::GameObject::Create("GameManager")->AddComponent<GameManager>();
    flow->levelSpawner = spawner;
    auto* tools =
        host::GameObject::Create("GameplayToolManager")->AddComponent<GameplayToolManager>();
    managers.Bind(*flow);
    flow->tools = tools;
    TapHints::Build(*flow, *board.board);
    tools->Bind({spawner, board.rollsManager, flow, managers.items, managers.toast});

    GameplayHud hud = BuildGameplayHud(*flow, *tools, managers);
    FadeUpFromDark();
    FrameLevel(*camera, *spawner, anchors, hud);
    // The coins manager shows its balance on this screen's label: a new one when it starts,
    // a surviving one at once.
    if (CoinsManager* coins = managers.coins) {
        if (returning)
            coins->ShowOn(hud.coinsLabel);
        else
            coins->collectedCoinsText = hud.coinsLabel;
    }
}

} // namespace tangle
