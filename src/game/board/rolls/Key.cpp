#include "game/board/rolls/Key.h"

#include "game/board/rolls/Roll.h"
#include "game/board/rope/BoardFeedback.h"
#include "host/engine/Engine.h"
#include "host/tween/Tween.h"

namespace tangle {

namespace {
constexpr host::Vec3 LockOffset{0, 0.5f, 0};
}

void Key::FindLockedRolls(Roll* claimedLock, const BoardFeedback& feedback) {
    feedback.PlaySound("Key");
    // The key leaves its roll but stays with the level's pieces, so clearing the level
    // removes a key that is still flying or found nothing to open.
    host::Transform* roll = transform()->parent();
    transform()->SetParent(roll ? roll->parent() : nullptr, true);
    if (!claimedLock) return;
    host::Ref<Roll> lockedRoll = claimedLock;
    host::Ref<host::GameObject> key = gameObject();
    host::Tween::Jump(transform(), claimedLock->transform()->position() + LockOffset, JumpPower, 1,
                      JumpDuration)
        .OnComplete([lockedRoll, key] {
            if (lockedRoll) lockedRoll->Unlock();
            if (key) key->engine().Destroy(key.get());
        });
}

} // namespace tangle
