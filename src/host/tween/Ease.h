// Ease: the timing curves of tweens. Evaluate maps the linear progress t in [0, 1] of a
// tween to its eased progress; every curve starts at 0 and ends at 1 (the Back and
// Elastic curves overshoot on the way). Unset stands for the tween default, OutQuad.
#pragma once

namespace host {

enum class Ease {
    Unset,
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    InElastic,
    OutElastic,
    Flash,
};

// The ease a tween uses when none is set.
constexpr Ease DefaultEase = Ease::OutQuad;

// Eased progress for linear progress t (clamped to [0, 1]).
float Evaluate(Ease ease, float t);

} // namespace host
