// RewardWheel: the wheel itself. It draws its segments and separator lines on the disc (the
// screen supplies how a segment and a line look), picks a segment at random by weight, turns
// the disc several full turns to it with an in-out ease while a tick sounds for every segment
// passed, and reports the chosen segment to its owner.
//
// Segment i sits i·a degrees clockwise of the pointer (a = 360 / n in whole degrees); a spin
// ends at −(720·spinDuration − a·index) degrees, so the chosen segment comes to rest under it.
#pragma once

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/wheel/WheelSegment.h"
#include "host/Math.h"
#include "host/audio/Audio.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class RewardWheel : public host::ComponentOf<RewardWheel> {
  public:
    static constexpr const char* AllChancesZeroError = "You can't set all pieces chance to zero";

    // A drawn segment: made under parent with the segment's icon and wheel text, its label
    // labelSize units; the wheel turns it into place.
    using SegmentMaker = std::function<host::GameObject*(
        host::GameObject* parent, const WheelSegment& segment, host::Vec2 labelSize)>;
    using LineMaker = std::function<host::GameObject*(host::GameObject* parent)>;

    std::vector<WheelSegment> segments; // in wheel order
    SegmentMaker makeSegment;
    LineMaker makeLine;
    host::Ref<host::GameObject> disc; // turns; holds the two parents below
    host::Ref<host::GameObject> segmentsParent;
    host::Ref<host::GameObject> linesParent;

    int spinDuration = 8; // seconds
    float wheelSize = 1;  // uniform scale of the wheel on its panel
    std::optional<host::AudioClip> tickClip;
    float volume = 0.5f;
    float pitch = 1.0f;
    host::Vec2 pieceMinSize{81, 146};
    host::Vec2 pieceMaxSize{144, 213};
    int piecesMin = 2;
    int piecesMax = 12;

    std::function<void()> onSpinStart;
    std::function<void(const WheelSegment&)> onSpinEnd;

    RewardWheel();

    void Start() override;
    // Draws the wheel and weighs its segments; once.
    void SetUp();
    // Does nothing while a spin runs.
    void Spin();
    bool IsSpinning() const { return spinning; }
    // Fixes the wheel's generator, for drivers that replay a run.
    void Seed(uint64_t seed) { random.seed(seed); }

    int SegmentAngle() const { return segmentAngle; }
    double TotalWeight() const { return totalWeight; }
    // The label size for n segments: the largest at piecesMin, the smallest at piecesMax.
    host::Vec2 LabelSize(int n) const;
    // The first segment whose cumulative weight reaches r, or 0 when none does.
    static int PickIndex(const std::vector<WheelSegment>& segments, double r);
    // The pick for a uniform draw u in [0, 1): by weight, and a zero-chance pick replaced by
    // a uniform choice among the segments that can win.
    int Pick(double u);
    // The disc's rotation about the axis out of the screen, degrees.
    float DiscAngle() const;

  private:
    void Turn(float angle);
    void Finish(int index);

    bool setUp = false;
    bool spinning = false;
    int segmentAngle = 0;
    int halfAngle = 0;
    double totalWeight = 0;
    std::vector<int> nonZeroIndexes;
    std::mt19937_64 random;
    host::Ref<host::AudioSource> tickPlayer;
    float tickMark = 0;
    int halfCrossings = 0;
};

} // namespace tangle
