// TweenShapes: the paths of the tweens that are more than a straight line, as pure
// functions of their progress so they can be checked point by point.
//  - Punch: a spring of N = max(2, ⌊vibrato · duration⌋) segments, segment i lasting in
//    proportion to i + 1, aiming at offsets punch, −clamp(punch, s·elasticity),
//    +clamp(punch, s), … and finally 0, where s starts at |punch| and drops by |punch|/N
//    after each segment. Each segment is eased on its own.
//  - Jump arc: the height, as a fraction of the jump power, of `jumps` hops; each hop rises
//    and falls by OutQuad halves.
#pragma once

#include <vector>

#include "host/Math.h"
#include "host/tween/Ease.h"

namespace host {

struct PunchSegment {
    float end;   // linear progress in (0, 1] at which the segment reaches its target
    Vec3 target; // offset from the start value
};

std::vector<PunchSegment> PunchSegments(Vec3 punch, float duration, int vibrato, float elasticity);

// Offset from the start value at linear progress t in [0, 1]; 0 at t = 1.
Vec3 PunchOffset(const std::vector<PunchSegment>& segments, float t, Ease segmentEase);

// Height fraction in [0, 1] at progress p in [0, 1]: 0 at the start and end of every hop,
// 1 at the middle of each.
float JumpArc(float p, int jumps);

} // namespace host
