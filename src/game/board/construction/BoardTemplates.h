// BoardTemplates: the board's pieces as templates registered in code (roll, tile, obstacle,
// wall, pipe, container, merge ring, knot holder, hide panel, knot, particles), drawn from
// render-state components, and the builder configuration that lays the level screen out:
// board at the bottom, containers above its open front, queue columns above the containers.
#pragma once

#include <vector>

#include "host/Math.h"
#include "host/engine/EngineFwd.h"

namespace host {
class GameObject;
} // namespace host

namespace tangle {

class LevelSpawner;
class RollsManager;

// Template paths. The ones every roll carries stay within 15 characters, so copying them into
// each roll needs no allocation.
namespace BoardTemplate {
inline constexpr const char* Roll = "Board/Roll";
inline constexpr const char* RollHidden = "Board/RollHide";
inline constexpr const char* RollIce = "Board/RollIce";
inline constexpr const char* RollKey = "Board/RollKey";
inline constexpr const char* RollLock = "Board/RollLock";
inline constexpr const char* RopeRing = "Board/RopeRing";
inline constexpr const char* RopeCountPanel = "Board/RollLabel";
inline constexpr const char* Tile = "Board/Tile";
inline constexpr const char* Obstacle = "Board/Obstacle";
inline constexpr const char* Wall = "Board/Wall";
inline constexpr const char* Pipe = "Board/Pipe";
inline constexpr const char* RollContainer = "Board/RollContainer";
inline constexpr const char* MergeRing = "Board/RollMergeRing";
inline constexpr const char* KnotsHolder = "Board/KnotsHolder";
inline constexpr const char* HidePanel = "Board/HidePanel";
inline constexpr const char* Knot = "Board/Knot";
inline constexpr const char* IceBreakParticle = "Board/IceBreak";
inline constexpr const char* UnlockParticle = "Board/Unlock";
inline constexpr const char* RollDestroyParticle = "Board/RollDestroyParticle";
} // namespace BoardTemplate

// Where the level screen's pieces stand. The grid is centred well behind the containers so
// boards up to ten rows deep leave the container row free; the columns start above it.
struct BoardLayout {
    host::Vec3 gridCenter{0, 0, -3.f};
    float tileSpacing = 1.f;
    float boundaryWallSpacing = 0.5f;
    host::Vec3 rollContainerCenter{0, 0, 3.f};
    float rollContainerSpacing = 1.25f;
    host::Vec3 columnCenter{0, 0, 5.2f};
    float columnSpacing = 1.6f;
    // Equal to the 1.8 a finished holder advances its column, so slots stay evenly spaced.
    float knotSpacing = 1.8f;
    int initialKnotsHoldersPerColumn = 3;
    // A camera that sees the whole screen from slightly in front, looking down.
    host::Vec3 cameraPosition{0, 24.f, -10.f};
    host::Vec3 cameraEuler{62.f, 0, 0};
    float cameraFieldOfView = 50.f;
};

// The level backdrops: deep, muted colours in several hues, each dark enough that every
// palette colour stands out on it (a contrast ratio of at least 3:1) even where the backdrop's
// light is brightest. The board's own surfaces (tiles, containers, belt) are dark as well.
const std::vector<host::Color>& BoardBackgrounds();

// Registers every board template with the engine (idempotent).
void RegisterBoardTemplates(host::Engine& engine);

// Sets the builder's palette, spacings, anchors (created under `owner` when missing) and
// templates for the level screen's layout.
void ConfigureLevelSpawner(LevelSpawner& spawner, host::GameObject* owner = nullptr);
// Sets the container manager's particle template.
void ConfigureRollsManager(RollsManager& manager);

} // namespace tangle
