// RefusedTapShake: a roll that cannot go yet answers a tap with a short shake and a red flash,
// so the player sees the tap was heard and refused; it costs nothing and changes nothing. The
// shake moves only the roll's visible parts, never the roll itself, and each part is back at
// its place when it ends or when the roll leaves.
#pragma once

#include "game/board/effects/RollMoment.h"
#include "game/board/model/BoardDecisions.h"
#include "host/Math.h"
#include "host/objects/GameObject.h"

namespace tangle {

class Roll;

class RefusedTapShake : public host::ComponentOf<RefusedTapShake, RollMoment> {
  public:
    static constexpr float Duration = 0.36f;
    static constexpr float Amplitude = 0.06f; // world units, at the start
    static constexpr float Wobbles = 4;       // back-and-forth swings over the shake
    static constexpr float FlashDuration = 0.3f;
    static constexpr float FlashAlpha = 0.6f;
    static constexpr host::Color FlashColor{0.95f, 0.16f, 0.18f};

    // Whether a refusal is one the player made by tapping too early or into a full row: the
    // roll is there and would go later. Taps before the start or on gone rolls show nothing.
    static bool Shows(TapRefusal refusal);
    // Starts (or restarts) the shake and flash on the roll.
    static void Play(Roll& roll);

  private:
    void Pose(float seconds) override;
    void Ended() override;
    void MakeFlash(Roll& roll);

    host::Ref<host::GameObject> flash_;
};

} // namespace tangle
