/*
 * Collects the current engine's managers as plain pointers and copies them into the objects that
 * use them. A Bind writes what it was given, null included, so the managers must exist before
 * Current is called.
 */
#include "app/SharedManagers.h"

#include "game/audio/AudioManager.h"
#include "game/audio/Toast.h"
#include "game/economy/CoinsAnimation.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/economy/RewardGrants.h"
#include "game/flow/GameManager.h"
#include "game/save/Progress.h"
#include "game/wheel/SpinWheelTimer.h"

namespace tangle {

SharedManagers SharedManagers::Current() {
    return {AudioManager::Instance(), CoinsManager::Instance(), ItemInventoryManager::Instance(),
            Toast::Instance()};
}

// Only the receiving manager is checked. A missing partner is passed on as null: with a toast but
// no audio manager, toast->audio becomes null.
void SharedManagers::Connect() const {
    if (toast) toast->audio = audio;
    if (coins) coins->toast = toast;
    if (items) items->coins = coins;
}

void SharedManagers::Bind(GameManager& flow) const {
    flow.coins = coins;
    flow.toast = toast;
    flow.audio = audio;
}

void SharedManagers::Bind(SpinWheelTimer& rules) const {
    rules.coins = coins;
    rules.items = items;
    rules.audio = audio;
    rules.toast = toast;
}

void SharedManagers::Bind(CoinsAnimation& pile) const {
    pile.coins = coins;
    pile.audio = audio;
}

// Progress is looked up at the time of the call, whereas coins and items are the pointers gathered
// earlier.
RewardGrants SharedManagers::Grants() const {
    return RewardGrants(Progress::Current(), coins, items);
}

} // namespace tangle
