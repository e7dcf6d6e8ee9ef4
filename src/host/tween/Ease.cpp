/*
 * Turns linear progress into eased progress through one stateless switch. The input is clamped
 * first, so each formula may assume t in [0, 1]. The bounce and elastic curves go through two
 * helpers, and formulas that miss 0 or 1 at an end are guarded by an explicit test.
 */
#include "host/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr float BackOvershoot = 1.70158f;
constexpr float ElasticPeriod = 0.3f;
constexpr float TwoPi = 6.28318530717959f;
constexpr float HalfPi = 1.57079632679490f;
constexpr float PiF = 3.14159265358979f;

// Four parabolas that all meet at 1: the first reaches n / d² = 1 at t = 1/d, and the later ones
// dip to 0.75, 0.9375 and 0.984375 before rising back.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Amplitude 1: the phase shift is a quarter period.
float Elastic(float u) {
    constexpr float shift = ElasticPeriod / 4;
    // At u = 0 the angle is -90° and the sine -1, so the OutElastic formula starts at 1 · -1 + 1 =
    // 0.
    return std::sin((u - shift) * TwoPi / ElasticPeriod);
}

} // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    constexpr float s = BackOvershoot;
    switch (ease) {
    case Ease::Unset:
        return Evaluate(DefaultEase, t);
    case Ease::Linear:
    case Ease::Flash: // one flash with no period is the straight line
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2);
    case Ease::InOutQuad: {
        float u = 2 * t;
        if (u < 1) return 0.5f * u * u;
        // The second half mirrors the first and joins it at 0.5; t = 0.75 gives u = 0.5 here and a
        // result of 0.875.
        u -= 1;
        return -0.5f * (u * (u - 2) - 1);
    }
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic: {
        float u = 2 * t;
        if (u < 1) return 0.5f * u * u * u;
        u -= 2;
        return 0.5f * (u * u * u + 2);
    }
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart: {
        float u = t - 1;
        return -(u * u * u * u - 1);
    }
    case Ease::InOutQuart: {
        float u = 2 * t;
        if (u < 1) return 0.5f * u * u * u * u;
        u -= 2;
        return -0.5f * (u * u * u * u - 2);
    }
    case Ease::InSine:
        return 1 - std::cos(t * HalfPi);
    case Ease::OutSine:
        return std::sin(t * HalfPi);
    case Ease::InOutSine:
        return -0.5f * (std::cos(PiF * t) - 1);
    case Ease::InExpo:
        // Without the test, t = 0 would give 2^-10, about 0.001, and the tween would start with a
        // small step.
        return t == 0 ? 0.f : std::pow(2.f, 10 * (t - 1));
    case Ease::OutExpo:
        return t == 1 ? 1.f : 1 - std::pow(2.f, -10 * t);
    case Ease::InBack:
        // Negative until t = s / (s + 1), about 0.63: the curve pulls back before it goes forward.
        return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
        float u = t - 1;
        return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutBack: {
        constexpr float s2 = s * 1.525f;
        float u = 2 * t;
        if (u < 1) return 0.5f * (u * u * ((s2 + 1) * u - s2));
        u -= 2;
        return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
    }
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InElastic:
        // At t = 0 the formula is off by about 0.0005, so the ends are returned as they are.
        if (t == 0 || t == 1) return t;
        return -std::pow(2.f, 10 * (t - 1)) * Elastic(t - 1);
    case Ease::OutElastic:
        if (t == 0 || t == 1) return t;
        return std::pow(2.f, -10 * t) * Elastic(t) + 1;
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return t;
}

} // namespace host
