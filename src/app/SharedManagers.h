// SharedManagers: the managers that outlive the level screen (sound, coins, items, toast),
// gathered once so that each piece a screen builds is handed the ones it uses, and the one
// place that knows who uses which.
#pragma once

namespace tangle {

class AudioManager;
class CoinsAnimation;
class CoinsManager;
class GameManager;
class ItemInventoryManager;
class RewardGrants;
class SpinWheelTimer;
class Toast;

struct SharedManagers {
    AudioManager* audio = nullptr;
    CoinsManager* coins = nullptr;
    ItemInventoryManager* items = nullptr;
    Toast* toast = nullptr;

    // The current engine's; each is null when it was not made.
    static SharedManagers Current();

    // Hands the managers the others they use (the toast its sound, the coins the toast, the
    // items the coins).
    void Connect() const;
    void Bind(GameManager& flow) const;
    void Bind(SpinWheelTimer& rules) const;
    void Bind(CoinsAnimation& pile) const;
    // Rewards from outside the level, paid through these managers (or the store without them).
    RewardGrants Grants() const;
};

} // namespace tangle
