// KnotsHolder: a queue column's holder of 24 knots of one colour. At the front of its column
// it pays its rope into a roll of the same colour, knot by knot, along an animated rope; the
// column steps forward every four knots, the next holder is spawned as the last knot is left,
// and the holder is removed when the rope start reaches the roll.
#pragma once

#include <functional>
#include <vector>

#include "host/Math.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class LevelSpawner;
class Roll;
class RollsManager;

class KnotsHolder : public host::ComponentOf<KnotsHolder> {
  public:
    static constexpr int KnotsPerRowStep = 4; // knot steps between column steps

    host::Ref<host::GameObject> ropeStart;
    host::Ref<host::GameObject> ropeEnd;
    host::Ref<host::GameObject> knotsParent;
    std::vector<host::Ref<host::GameObject>> knots;
    int knotsIndex = 1;
    float ropeMovingDur = 0.05f;
    float ropeToRollDur = 0.2f;
    int colorId = 0;
    host::Vec3 rollPos;
    host::Ref<Roll> usingRoll;
    bool isHolderBusy = false;
    host::Ref<host::GameObject> hidePanel;
    int knotRowCount = 0;
    std::function<void()> animationCompleteCallback;
    bool useDefaultQueueCompletion = true;
    bool moveColumnDuringAnimation = true;
    host::Ref<LevelSpawner> levelSpawner; // set by the builder at spawn
    host::Ref<RollsManager> rollsManager; // set by the builder at spawn

    // The normal transfer: StartRopeAnimation(roll, none, true, true).
    void StartRopeAnimation(Roll* roll);
    void StartRopeAnimation(Roll* roll, std::function<void()> onComplete,
                            bool useDefaultQueueCompletion, bool moveColumnDuringAnimation);
    void MoveStartRope();

    // The column object this holder stands in.
    host::GameObject* ColumnObject() const;

    // How much faster than ropeMovingDur and ropeToRollDur the rope moves now (PayoutPace;
    // a tool's transfer keeps its pace).
    // Sped up, the rope start crosses all the knots left in one move, taking each knot step
    // as it arrives: one tween per knot would cost a frame per knot whatever its length.
    float Pace() const;

  private:
    void KnotStep();
    int KnotsPerMove() const;
    void TransferEnd();
};

} // namespace tangle
