#include "game/board/construction/BoardTemplates.h"

#include "game/board/construction/LevelSpawner.h"
#include "game/board/effects/BoardParticles.h"
#include "game/board/level/Palette.h"
#include "game/board/rolls/Key.h"
#include "game/board/rolls/Pipe.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rolls/RollsManager.h"
#include "game/board/rolls/Spool.h"
#include "game/board/rope/Column.h"
#include "game/board/rope/KnotsHolder.h"
#include "game/board/rope/Rope.h"
#include "host/engine/Engine.h"
#include "host/input/TapTarget.h"
#include "host/render/Render.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"

namespace tangle {

using host::Color;
using host::GameObject;
using host::ModelRenderer;
using host::Vec3;
using Shape = host::ModelRenderer::Shape;

namespace {

// Board geometry, in world units (one tile = 1).
constexpr float TileSize = 0.94f;
constexpr float RollDiameter = 0.8f;
constexpr float RollHeight = 1.f;
constexpr float PanelPixelsPerUnit = 75.f;

// Dark surfaces under the coloured pieces, so light and dark palette colours alike stand
// out on them; a shade lighter than the backdrops, so the board still reads as a board.
constexpr Color TileColor{0.13f, 0.14f, 0.19f};
constexpr Color ObstacleColor{0.42f, 0.4f, 0.44f};
constexpr Color WallColor{0.55f, 0.42f, 0.33f};
constexpr Color PipeColor{0.36f, 0.38f, 0.45f};
constexpr Color ContainerColor{0.16f, 0.17f, 0.22f};
constexpr Color HiddenColor{0.5f, 0.5f, 0.56f};
constexpr Color IceColor{0.72f, 0.9f, 1.f};
constexpr Color GoldColor{0.98f, 0.78f, 0.2f};
constexpr Color LockColor{0.6f, 0.62f, 0.66f};
constexpr Color PanelColor{0.12f, 0.12f, 0.16f, 0.85f};
constexpr Color BeltColor{0.09f, 0.09f, 0.12f};
constexpr Color SteelColor{0.7f, 0.73f, 0.8f};
constexpr Color KeyholeColor{0.12f, 0.1f, 0.08f};
constexpr Color OutlineColor{0.1f, 0.08f, 0.06f};
constexpr Color TrayColor{0.3f, 0.33f, 0.45f};
constexpr Color ShineColor{1, 1, 1, 0.55f};

// A spool: flanges a little wider than the roll, the wound rope between them.
constexpr float FlangeDiameter = 0.86f;
constexpr float FlangeThickness = 0.09f;
constexpr float HubDiameter = 0.34f;
constexpr float CoilEmptyDiameter = 0.58f;
constexpr float CoilFullDiameter = 0.8f;

GameObject* Child(GameObject& parent, const std::string& name, Vec3 localPosition = {}) {
    GameObject* child = parent.engine().CreateObject(name, parent.transform());
    child->transform()->SetLocalPosition(localPosition);
    return child;
}

ModelRenderer* AddModel(GameObject& object, Shape shape, Vec3 size, Color color, float alpha = 1) {
    auto* model = object.AddComponent<ModelRenderer>();
    model->shape = shape;
    model->size = size;
    model->color = color;
    model->alpha = alpha;
    return model;
}

GameObject* Model(GameObject& parent, const std::string& name, Shape shape, Vec3 size,
                  Vec3 localPosition, Color color, float alpha = 1) {
    GameObject* child = Child(parent, name, localPosition);
    AddModel(*child, shape, size, color, alpha);
    return child;
}

// The fill label: a small world-space interface layer above the roll.
void BuildRopeCountPanel(GameObject& panel) {
    panel.transform()->SetLocalPosition({0, RollHeight + 0.55f, 0});
    panel.transform()->SetLocalScale(Vec3::One() * (1.f / PanelPixelsPerUnit));
    auto* canvas = panel.AddComponent<host::ui::Canvas>();
    canvas->renderMode = host::ui::Canvas::RenderMode::WorldSpace;
    host::ui::RectTransform::Of(&panel)->SetSizeDelta({90, 44});
    auto* pill = panel.AddComponent<host::ui::Image>();
    pill->color = PanelColor;
    pill->sprite = "rounded";

    GameObject* label = Child(panel, "RopeCountText");
    auto* rect = host::ui::RectTransform::Of(label);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    auto* text = label->AddComponent<host::ui::Text>();
    text->text = Roll::FormatRopeCount(0);
    text->fontSize = 30;
    text->fontStyle = host::ui::FontStyle::Bold;
    text->alignment = host::ui::TextAnchor::MiddleCenter;
    text->color = Color::White();
}

constexpr Vec3 SpoolMiddle{0, RollHeight * 0.5f, 0};
constexpr float WaitingHeight = RollHeight * 0.5f;

// A spool `height` tall centred on `localPosition`: the coil is the returned object's model
// (sized for the share `fill` of its rope), the flanges and the hub lighter tones of it.
GameObject* BuildSpool(GameObject& parent, const std::string& name, float height,
                       Vec3 localPosition, float fill) {
    const float coilHeight = height - 2 * FlangeThickness;
    GameObject* coil =
        Model(parent, name, Shape::Coil, {CoilFullDiameter, coilHeight, CoilFullDiameter},
              localPosition, Color::White());
    auto* spool = coil->AddComponent<Spool>();
    spool->emptyDiameter = CoilEmptyDiameter;
    spool->fullDiameter = CoilFullDiameter;
    spool->outerDiameter = FlangeDiameter;
    spool->height = height;
    spool->Fill(fill);
    const float flangeY = (height - FlangeThickness) * 0.5f;
    auto part = [&](const char* partName, Shape shape, Vec3 size, float y, float lighten) {
        GameObject* p = Model(*coil, partName, shape, size, {0, y, 0}, Color::White());
        p->AddComponent<SpoolTone>()->lighten = lighten;
    };
    part("TopFlange", Shape::Cylinder, {FlangeDiameter, FlangeThickness, FlangeDiameter}, flangeY,
         0.14f);
    part("BottomFlange", Shape::Cylinder, {FlangeDiameter, FlangeThickness, FlangeDiameter},
         -flangeY, 0.1f);
    part("Hub", Shape::Cylinder, {HubDiameter, 0.02f, HubDiameter}, height * 0.5f + 0.005f, 0.4f);
    return coil;
}

// Three layers of ice, each a clear block a little larger than the one inside it; the
// innermost is the root, so the last layer to go leaves the roll bare.
void BuildIce(GameObject& ice) {
    ice.transform()->SetLocalPosition(SpoolMiddle);
    // Drawn as if nearer than it is, so the ice stays over the spool it holds.
    constexpr float OverTheSpool = -0.35f;
    AddModel(ice, Shape::Box, {0.92f, 1.1f, 0.92f}, IceColor, 0.32f)->depthBias = OverTheSpool;
    GameObject* middle =
        Model(ice, "IceLayer1", Shape::Box, {0.98f, 1.16f, 0.98f}, {}, IceColor, 0.26f);
    middle->GetComponent<ModelRenderer>()->depthBias = OverTheSpool;
    Model(*middle, "IceLayer2", Shape::Box, {1.04f, 1.22f, 1.04f}, {}, IceColor, 0.22f)
        ->GetComponent<ModelRenderer>()
        ->depthBias = OverTheSpool;
}

// A flat picture facing the camera on `object`, `size` across; several on one object are drawn
// in the order they were added.
void Badge(GameObject& object, const char* icon, Color color, float size) {
    auto* sprite = object.AddComponent<host::SpriteRenderer>();
    sprite->sprite = icon;
    sprite->color = color;
    sprite->width = sprite->height = size;
}

// A gold key with a dark outline, facing the player; in front of the spool, so it shows once
// the roll can move and the key is lowered to its middle.
void BuildKey(GameObject& key) {
    key.transform()->SetLocalPosition({0, RollHeight + 0.3f, -0.5f});
    key.AddComponent<Key>();
    Badge(key, "icon/key", OutlineColor, 0.62f);
    Badge(key, "icon/key", GoldColor, 0.54f);
}

// A padlock facing the player: a steel shackle over a gold body with a keyhole. It floats
// clear of the spool's top, so the roll's colour still shows under it.
void BuildLock(GameObject& lock) {
    lock.transform()->SetLocalPosition({0, RollHeight + 0.55f, 0});
    Badge(lock, "icon/padlock-shackle", OutlineColor, 0.68f);
    Badge(lock, "icon/padlock", OutlineColor, 0.68f);
    Badge(lock, "icon/padlock-shackle", SteelColor, 0.6f);
    Badge(lock, "icon/padlock", GoldColor, 0.6f);
    Badge(lock, "icon/padlock-keyhole", KeyholeColor, 0.6f);
}

// A roll whose colour is not told yet: a grey spool with a question mark over it.
void BuildHiddenRoll(GameObject& root) {
    root.transform()->SetLocalPosition(SpoolMiddle);
    PaintRollModel(BuildSpool(root, "HiddenSpool", RollHeight, {}, 1), HiddenColor);
    GameObject* mark = Child(root, "Mark", {0, RollHeight * 0.5f + 0.28f, -0.05f});
    auto* sprite = mark->AddComponent<host::SpriteRenderer>();
    sprite->sprite = "icon/question";
    sprite->width = sprite->height = 0.5f;
}

// The roll itself is three objects; its other parts are templates of their own, made when the
// level or the game first needs them.
void BuildRoll(GameObject& root) {
    // The tap target first, so the roll finds it when it wakes.
    auto* tap = root.AddComponent<host::TapTarget>();
    tap->center = SpoolMiddle;
    tap->size = {TileSize, RollHeight + 0.1f, TileSize};
    auto* roll = root.AddComponent<Roll>();
    roll->tapTarget = tap;
    roll->rollModel = BuildSpool(root, "RollModel", RollHeight, SpoolMiddle, 0);
    roll->rollModel->SetActive(false);
    // Waiting rolls stand sunk to half height in their full colour and rise when they can
    // move, so the colour reads as well on the dark board as a movable roll's.
    roll->notMovableModel =
        BuildSpool(root, "NotMovableModel", WaitingHeight, {0, WaitingHeight * 0.5f, 0}, 0);
    roll->hideModelTemplate = BoardTemplate::RollHidden;
    roll->frozenTemplate = BoardTemplate::RollIce;
    roll->keyTemplate = BoardTemplate::RollKey;
    roll->lockTemplate = BoardTemplate::RollLock;
    roll->ropeRingTemplate = BoardTemplate::RopeRing;
    roll->ropeCountPanelTemplate = BoardTemplate::RopeCountPanel;
    roll->ropeRingCount = 6;
    roll->ropeRingsBottom = 0.12f * RollHeight;
    roll->ropeRingsStep = 0.152f * RollHeight;
    roll->iceBreakParticleTemplate = BoardTemplate::IceBreakParticle;
    roll->unlockParticleTemplate = BoardTemplate::UnlockParticle;
    // With 0.2 s to reach the roll, 23 knot steps of 0.05 s and 0.2 s back, a holder pays
    // out in about 1.5 s; the rings grow over the same time.
    roll->ropeRingsDelay = 0.25f;
    roll->rollRotationDuration = 0.6f;
}

void BuildKnotsHolder(GameObject& root) {
    auto* holder = root.AddComponent<KnotsHolder>();
    auto* line = root.AddComponent<host::LineRenderer>();
    line->width = 0.16f;
    line->cord = true;
    auto* rope = root.AddComponent<Rope>();
    rope->line = line;
    // The knots span 0.9 across and 1.5 along the column, centred on the holder, on a tray
    // that stays as they go, so a holder is seen to empty. The tray is drawn as if farther
    // than it is, so it stays under its knots.
    Vec3 firstKnot{0.45f, 0.06f, -0.75f};
    Model(root, "Tray", Shape::Box, {1.14f, 0.04f, 1.74f}, {0, -0.02f, 0}, TrayColor, 0.35f)
        ->GetComponent<ModelRenderer>()
        ->depthBias = 0.8f;
    holder->knotsParent = Child(root, "Knots", firstKnot);
    holder->ropeStart = Child(root, "RopeStart", firstKnot);
    holder->ropeEnd = Child(root, "RopeEnd", firstKnot);
    rope->startPoint = holder->ropeStart;
    rope->endPoint = holder->ropeEnd;
    // The rope arcs over the container row on its way down instead of sagging behind it.
    rope->yOffset = 0.8f;
    holder->ropeMovingDur = 0.05f;
    holder->ropeToRollDur = 0.2f;
}

void Register(host::Engine& engine, const char* path, host::TemplateFactory factory) {
    if (!engine.HasTemplate(path)) engine.RegisterTemplate(path, std::move(factory));
}

} // namespace

const std::vector<Color>& BoardBackgrounds() {
    static const std::vector<Color> backdrops = {
        {0.06f, 0.08f, 0.17f}, // midnight blue
        {0.13f, 0.06f, 0.16f}, // plum
        {0.03f, 0.12f, 0.14f}, // deep teal
        {0.04f, 0.11f, 0.07f}, // forest
        {0.15f, 0.05f, 0.08f}, // wine
        {0.08f, 0.08f, 0.11f}, // slate
    };
    return backdrops;
}

void RegisterBoardTemplates(host::Engine& engine) {
    Register(engine, BoardTemplate::Roll, BuildRoll);
    Register(engine, BoardTemplate::RollHidden, BuildHiddenRoll);
    Register(engine, BoardTemplate::RollIce, BuildIce);
    Register(engine, BoardTemplate::RollKey, BuildKey);
    Register(engine, BoardTemplate::RollLock, BuildLock);
    // Grown, a ring is a turn of rope laid on the bare core; the coil then grows over them.
    Register(engine, BoardTemplate::RopeRing, [](GameObject& root) {
        AddModel(root, Shape::Torus, {0.14f, 0.3f, 0.14f}, Color::White());
    });
    Register(engine, BoardTemplate::RopeCountPanel, BuildRopeCountPanel);
    // Flat pieces under the rolls are drawn as if a little farther than they are, so a roll's
    // flange is never sorted under the tile or the container it stands on.
    Register(engine, BoardTemplate::Tile, [](GameObject& root) {
        AddModel(root, Shape::Box, {TileSize, 0.1f, TileSize}, TileColor)->depthBias = 1.f;
    });
    Register(engine, BoardTemplate::Obstacle, [](GameObject& root) {
        Model(root, "Block", Shape::Box, {0.9f, 0.8f, 0.9f}, {0, 0.4f, 0}, ObstacleColor);
    });
    // Length along local x (scaled per wall), so side walls turned ±90° run along z.
    Register(engine, BoardTemplate::Wall, [](GameObject& root) {
        Model(root, "Wall", Shape::Box, {1.f, 0.6f, 0.3f}, {0, 0.3f, 0}, WallColor);
    });
    Register(engine, BoardTemplate::Pipe, [](GameObject& root) {
        auto* pipe = root.AddComponent<Pipe>();
        Model(root, "Body", Shape::Box, {0.86f, 0.9f, 0.86f}, {0, 0.45f, 0}, PipeColor);
        Model(root, "Mouth", Shape::Cylinder, {0.6f, 0.2f, 0.6f}, {0, 0.5f, 0.45f}, PipeColor);
        // New rolls appear in the cell the pipe faces.
        pipe->spawnPos = Child(root, "SpawnPoint", {0, 0, 1.f});
    });
    Register(engine, BoardTemplate::RollContainer, [](GameObject& root) {
        root.AddComponent<RollContainer>();
        AddModel(root, Shape::Cylinder, {1.1f, 0.12f, 1.1f}, ContainerColor)->depthBias = 0.3f;
    });
    // A gold ring round the roll's waist and a bar to its partner (the ring's forward).
    Register(engine, BoardTemplate::MergeRing, [](GameObject& root) {
        Model(root, "Ring", Shape::Torus, {1.08f, 0.9f, 1.08f}, {0, RollHeight * 0.5f, 0},
              GoldColor);
        GameObject* bar = Model(root, "Band", Shape::Capsule, {0.2f, 0.6f, 0.2f},
                                {0, RollHeight * 0.5f, 0.5f}, GoldColor);
        bar->transform()->SetLocalEulerAngles({90, 0, 0});
    });
    Register(engine, BoardTemplate::KnotsHolder, BuildKnotsHolder);
    Register(engine, BoardTemplate::HidePanel, [](GameObject& root) {
        // Tall enough to stay drawn over the knots it covers from the camera's angle.
        Model(root, "Cover", Shape::Box, {1.15f, 0.9f, 1.75f}, {0, 0.45f, 0}, HiddenColor);
    });
    // A bead of rope catching the light.
    Register(engine, BoardTemplate::Knot, [](GameObject& root) {
        auto* sprite = root.AddComponent<host::SpriteRenderer>();
        sprite->sprite = "icon/bead";
        sprite->width = 0.24f;
        sprite->height = 0.24f;
        auto* shine = root.AddComponent<host::SpriteRenderer>();
        shine->sprite = "icon/shine";
        shine->color = ShineColor;
        shine->width = shine->height = 0.24f;
    });
    Register(engine, BoardTemplate::IceBreakParticle, BuildIceBreakParticle);
    Register(engine, BoardTemplate::UnlockParticle, BuildUnlockParticle);
    Register(engine, BoardTemplate::RollDestroyParticle, BuildRollClearParticle);
}

namespace {

host::Ref<GameObject> Anchor(host::Engine& engine, const host::Ref<GameObject>& existing,
                             GameObject* owner, const std::string& name, Vec3 position) {
    if (existing) return existing;
    GameObject* anchor = engine.CreateObject(name, owner ? owner->transform() : nullptr);
    anchor->transform()->SetPosition(position);
    return anchor;
}

} // namespace

void ConfigureLevelSpawner(LevelSpawner& spawner, GameObject* owner) {
    host::Engine& engine = spawner.engine();
    RegisterBoardTemplates(engine);
    const BoardLayout layout;
    spawner.colors = DefaultPalette();
    spawner.backgrounds = BoardBackgrounds();
    spawner.gridCenter = Anchor(engine, spawner.gridCenter, owner, "GridCenter", layout.gridCenter);
    spawner.tileSpacing = layout.tileSpacing;
    spawner.boundaryWallSpacing = layout.boundaryWallSpacing;
    spawner.rollContainerCenter = Anchor(engine, spawner.rollContainerCenter, owner,
                                         "RollContainerCenter", layout.rollContainerCenter);
    spawner.rollContainerSpacing = layout.rollContainerSpacing;
    spawner.columnCenter =
        Anchor(engine, spawner.columnCenter, owner, "ColumnCenter", layout.columnCenter);
    spawner.columnSpacing = layout.columnSpacing;
    spawner.knotSpacing = layout.knotSpacing;
    spawner.initialKnotsHoldersPerColumn = layout.initialKnotsHoldersPerColumn;
    if (!spawner.beltSprite) {
        // Just behind and below the containers, so rolls and ropes are drawn over it.
        host::Ref<GameObject> belt =
            Anchor(engine, {}, owner, "Belt", layout.rollContainerCenter + Vec3{0, -0.3f, 0.45f});
        auto* sprite = belt->AddComponent<host::SpriteRenderer>();
        sprite->sprite = "belt";
        sprite->color = BeltColor;
        sprite->width = LevelSpawner::NarrowBeltWidth;
        sprite->height = 1.2f;
        spawner.beltSprite = sprite;
    }
    spawner.rollTemplate = BoardTemplate::Roll;
    spawner.tileTemplate = BoardTemplate::Tile;
    spawner.obstacleTemplate = BoardTemplate::Obstacle;
    spawner.wallTemplate = BoardTemplate::Wall;
    spawner.pipeTemplate = BoardTemplate::Pipe;
    spawner.rollContainerTemplate = BoardTemplate::RollContainer;
    spawner.mergeRingTemplate = BoardTemplate::MergeRing;
    spawner.knotsHolderTemplate = BoardTemplate::KnotsHolder;
    spawner.hidePanelTemplate = BoardTemplate::HidePanel;
    spawner.knotTemplate = BoardTemplate::Knot;
}

void ConfigureRollsManager(RollsManager& manager) {
    RegisterBoardTemplates(manager.engine());
    manager.rollDestroyParticleTemplate = BoardTemplate::RollDestroyParticle;
}

} // namespace tangle
