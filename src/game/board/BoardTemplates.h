// BoardTemplates: the board's pieces as templates registered in code (roll, tile, obstacle,
// wall, pipe, container, merge ring, knot holder, hide panel, knot, particles), drawn from
// render-state components, and the builder configuration that lays the level screen out:
// board at the bottom, containers above its open front, queue columns above the containers.
#pragma once

namespace host {
class Engine;
class GameObject;
} // namespace host

namespace tangle {

class LevelSpawner;
class RollsManager;

namespace BoardTemplate {
inline constexpr const char* Roll = "Board/Roll";
inline constexpr const char* Tile = "Board/Tile";
inline constexpr const char* Obstacle = "Board/Obstacle";
inline constexpr const char* Wall = "Board/Wall";
inline constexpr const char* Pipe = "Board/Pipe";
inline constexpr const char* RollContainer = "Board/RollContainer";
inline constexpr const char* MergeRing = "Board/RollMergeRing";
inline constexpr const char* KnotsHolder = "Board/KnotsHolder";
inline constexpr const char* HidePanel = "Board/HidePanel";
inline constexpr const char* Knot = "Board/Knot";
inline constexpr const char* IceBreakParticle = "Board/IceBreakParticle";
inline constexpr const char* UnlockParticle = "Board/UnlockParticle";
inline constexpr const char* RollDestroyParticle = "Board/RollDestroyParticle";
} // namespace BoardTemplate

// Registers every board template with the engine (idempotent).
void RegisterBoardTemplates(host::Engine& engine);

// Sets the builder's palette, spacings, anchors (created under `owner` when missing) and
// templates for the level screen's layout.
void ConfigureLevelSpawner(LevelSpawner& spawner, host::GameObject* owner = nullptr);
// Sets the container manager's particle template.
void ConfigureRollsManager(RollsManager& manager);

} // namespace tangle
