/*
 * Steps a column towards −z by tweening its z position.
 */
#include "game/board/rope/Column.h"

#include "host/tween/Tween.h"

namespace tangle {

void Column::Start() {
    basePos = transform()->position();
}

void Column::MoveDown() {
    steps += 1;
    // Measured from basePos with the total step count, so a call during a running tween loses no
    // distance: three steps of 0.36 aim at basePos.z − 1.08.
    float targetZ = basePos.z - moveDownZVal * float(steps);
    host::Ref<Column> self = this;
    host::Tween::MoveZ(transform(), targetZ, MoveDuration)
        .SetEase(host::Ease::Linear)
        .OnComplete([self, targetZ] {
            if (!self) return;
            host::Vec3 p = self->transform()->position();
            self->transform()->SetPosition({p.x, p.y, targetZ});
        });
}

} // namespace tangle
