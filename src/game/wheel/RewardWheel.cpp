/*
 * Settles the outcome of a spin before anything moves, then plays a turn that ends on it. SetUp
 * stores running weight sums in the segments; Spin calls it first because Pick and the stop angle
 * depend on those sums and on segmentAngle. A tween then feeds angles to Turn, and its completion
 * calls Finish, which frees the wheel and reports the segment.
 */
#include "game/wheel/RewardWheel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/flow/ToolRandom.h"
#include "host/Log.h"
#include "host/tween/Tween.h"

namespace tangle {

RewardWheel::RewardWheel() : random(std::random_device{}()) {}

void RewardWheel::Start() {
    SetUp();
}

host::Vec2 RewardWheel::LabelSize(int n) const {
    float t = 0;
    if (piecesMax != piecesMin)
        t = std::clamp(float(n - piecesMin) / float(piecesMax - piecesMin), 0.f, 1.f);
    return {pieceMinSize.x + (pieceMaxSize.x - pieceMinSize.x) * (1 - t),
            pieceMinSize.y + (pieceMaxSize.y - pieceMinSize.y) * (1 - t)};
}

// The flag lets Start and Spin both call this, in either order. Segments must be in place before
// the first call: later changes to them get no drawing and no new weight sums.
void RewardWheel::SetUp() {
    if (setUp) return;
    setUp = true;
    const int n = int(segments.size());
    segmentAngle = n > 0 ? 360 / n : 0;
    halfAngle = segmentAngle / 2;
    gameObject()->transform()->SetLocalScale(host::Vec3::One() * wheelSize);

    const host::Vec2 labelSize = LabelSize(n);
    for (int i = 0; i < n; ++i) {
        if (makeSegment && segmentsParent)
            if (host::GameObject* piece = makeSegment(segmentsParent.get(), segments[i], labelSize))
                piece->transform()->SetLocalEulerAngles({0, 0, -float(i * segmentAngle)});
        if (makeLine && linesParent)
            if (host::GameObject* line = makeLine(linesParent.get()))
                line->transform()->SetLocalEulerAngles(
                    {0, 0, -float(i * segmentAngle + halfAngle)});
    }

    totalWeight = 0;
    nonZeroIndexes.clear();
    // Chances 50, 0 and 30 give sums 50, 50 and 80. A draw of 0.7 becomes 56 and lands on index 2;
    // the middle segment repeats the sum before it, so it cannot be the first to reach a value.
    for (int i = 0; i < n; ++i) {
        WheelSegment& s = segments[i];
        totalWeight += s.Chance;
        s.CumulativeWeight = totalWeight;
        s.Index = i;
        if (s.Chance > 0) nonZeroIndexes.push_back(i);
    }
    if (nonZeroIndexes.empty()) host::Log::Error(AllChancesZeroError);

    tickPlayer = gameObject()->GetComponent<host::AudioSource>();
    if (!tickPlayer) tickPlayer = gameObject()->AddComponent<host::AudioSource>();
    tickPlayer->playOnAwake = false;
    tickPlayer->clip = tickClip;
    tickPlayer->volume = volume;
    tickPlayer->pitch = pitch;
}

int RewardWheel::PickIndex(const std::vector<WheelSegment>& segments, double r) {
    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].CumulativeWeight >= r) return int(i);
    return 0;
}

int RewardWheel::Pick(double u) {
    if (segments.empty()) return 0;
    int index = PickIndex(segments, u * totalWeight);
    // A leading zero-chance segment has sum 0 and matches a draw of exactly 0, so the pick moves
    // to one that can win.
    if (segments[size_t(index)].Chance <= 0 && !nonZeroIndexes.empty())
        index = nonZeroIndexes[RandomIndex(nonZeroIndexes.size())];
    return index;
}

float RewardWheel::DiscAngle() const {
    return disc ? disc->transform()->localEulerAngles().z : 0;
}

void RewardWheel::Turn(float angle) {
    if (!disc) return;
    disc->transform()->SetLocalEulerAngles({0, 0, angle});
    // A tick for every segment passed: every second crossing of half a segment.
    if (halfAngle > 0 && std::fabs(angle - tickMark) >= float(halfAngle)) {
        if (++halfCrossings % 2 == 0 && tickPlayer && tickClip)
            tickPlayer->PlayOneShot(*tickClip, 1);
        tickMark = angle;
    }
}

void RewardWheel::Spin() {
    if (spinning) return;
    SetUp();
    if (segments.empty()) return;
    spinning = true;
    if (onSpinStart) onSpinStart();

    const int index = Pick(std::uniform_real_distribution<double>(0, 1)(random));
    // From where the disc stands, by exactly end − start: several full turns.
    float start = std::fmod(DiscAngle(), 360.f);
    if (start < 0) start += 360;
    // With 8 segments, 8 seconds and index 3 this is -(5760 - 135) = -5625, which equals 135
    // degrees after whole turns and cancels the segment's own -135.
    const float end = -(720.f * float(spinDuration) - float(segmentAngle * index));
    tickMark = start;
    halfCrossings = 0;
    host::Ref<RewardWheel> self(this);
    // Without a disc the tween runs on the wheel's own object, so Finish still follows.
    host::Object* target = disc ? static_cast<host::Object*>(disc.get()) : gameObject();
    host::Tween::Float(target, start, end, float(spinDuration),
                       [self](float angle) {
                           if (self) self->Turn(angle);
                       })
        .SetEase(host::Ease::InOutQuart)
        .OnComplete([self, index] {
            if (self) self->Finish(index);
        });
}

void RewardWheel::Finish(int index) {
    spinning = false;
    // Taken out before the call, so a handler that sets onSpinEnd for the next spin does not have
    // it wiped.
    auto end = std::exchange(onSpinEnd, {});
    onSpinStart = {};
    if (end && index < int(segments.size())) end(segments[size_t(index)]);
}

} // namespace tangle
