// RollsManager: the container row and the level's outcome. It removes full rolls, re-runs the
// matching of contained rolls to front holders after every finished holder, and after short
// delays decides whether the level is won (no roll left) or lost (every container taken and no
// front holder paying into or matching any of them), and reports the outcome through the
// board's events.
#pragma once

#include <vector>

#include "host/engine/Templates.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

struct BoardContext;
class LevelSpawner;
class Roll;
class RollContainer;

class RollsManager : public host::ComponentOf<RollsManager> {
  public:
    static constexpr float CheckRollsDelay = 0.1f;
    static constexpr float CheckWinDelay = 0.2f;
    static constexpr float CheckRetryDelay = 0.2f;
    static constexpr int RemoveVibrationMs = 70;

    std::vector<host::Ref<RollContainer>> rollContainers;
    host::Ref<LevelSpawner> levelSpawner;
    host::Template rollDestroyParticleTemplate;

    RollsManager();

    // The board it serves; set when the screen is built.
    void Bind(BoardContext& board);

    void CheckRolls();
    void CheckRollsInvoke();
    void CheckRetry();
    void CheckRetryInvoke();
    void CheckWinInvoke();
    void RemoveRoll(Roll* usedRoll);
    std::vector<Roll*> GetPlacedRollsSortedLeftToRight() const;

    // The first container without a roll, in list order, or none.
    RollContainer* FirstEmptyContainer() const;
    int EmptyContainerCount() const;

  private:
    // The matching pass and the win check after a transfer keep pace with the payout
    // (PayoutPace); the fail check keeps its own delay.
    float Pace() const;

    BoardContext* board_ = nullptr;
};

} // namespace tangle
