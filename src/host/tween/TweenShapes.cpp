/*
 * Computes the punch and jump paths without keeping state. PunchSegments is run once to build a
 * table of end times and targets, and PunchOffset then looks up the current segment in it for each
 * progress value. JumpArc needs no table and folds progress into a single hop.
 */
#include "host/tween/TweenShapes.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
// `v` shortened to at most `length`.
Vec3 ClampLength(Vec3 v, float length) {
    float l = v.Length();
    // The zero test keeps the division below from dividing by 0.
    if (l <= length || l <= 0) return v;
    return v * (std::max(length, 0.f) / l);
}
} // namespace

std::vector<PunchSegment> PunchSegments(Vec3 punch, float duration, int vibrato, float elasticity) {
    // With vibrato 10 and duration 0.4, n is 4 and the weights sum to 10, so segments end at 0.1,
    // 0.3, 0.6 and 1. At elasticity 1 the targets are 1, -0.75, 0.5 and 0 times the punch.
    int n = std::max(2, int(std::floor(float(vibrato) * duration)));
    elasticity = std::clamp(elasticity, 0.f, 1.f);
    float strength = punch.Length();
    const float decay = strength / float(n);
    // Segment i lasts in proportion to i + 1: the swings slow down as they fade.
    const float weightSum = float(n) * float(n + 1) / 2;
    std::vector<PunchSegment> out(static_cast<size_t>(n));
    float weight = 0;
    for (int i = 0; i < n; ++i) {
        weight += float(i + 1);
        out[size_t(i)].end = weight / weightSum;
        if (i == n - 1)
            out[size_t(i)].target = Vec3::Zero();
        else if (i == 0)
            out[size_t(i)].target = punch;
        else if (i % 2 == 1)
            out[size_t(i)].target = -ClampLength(punch, strength * elasticity);
        else
            out[size_t(i)].target = ClampLength(punch, strength);
        strength -= decay;
    }
    // Pinned to exactly 1 whatever the rounding, so every t below 1 falls inside a segment.
    out.back().end = 1;
    return out;
}

Vec3 PunchOffset(const std::vector<PunchSegment>& segments, float t, Ease segmentEase) {
    if (segments.empty() || t >= 1) return Vec3::Zero();
    t = std::max(t, 0.f);
    float begin = 0;
    Vec3 from = Vec3::Zero();
    for (const PunchSegment& s : segments) {
        if (t < s.end) {
            // Here begin <= t < s.end, so the divisor is above 0. Each segment starts from the
            // previous target, which keeps the path continuous.
            float local = (t - begin) / (s.end - begin);
            return Vec3::Lerp(from, s.target, Evaluate(segmentEase, local));
        }
        begin = s.end;
        from = s.target;
    }
    return Vec3::Zero();
}

float JumpArc(float p, int jumps) {
    jumps = std::max(jumps, 1);
    p = std::clamp(p, 0.f, 1.f);
    if (p >= 1) return 0;
    float hop = p * float(jumps);
    float u = hop - std::floor(hop); // progress within the current hop
    // Up over the first half, then the same curve played backwards.
    float half = u < 0.5f ? 2 * u : 2 - 2 * u;
    // With two jumps, p = 0.125 is a quarter into the first hop: half = 0.5 and the height is
    // 0.75.
    return Evaluate(Ease::OutQuad, half);
}

} // namespace host
