// Roll: a spool on the board. It may be hidden, frozen (three layers of ice), locked, carry a
// key, or be one end of a connected pair. A tap on a movable roll sends it jumping into the
// first empty container, where front knot holders of its colour fill it with rope; three full
// holders (72 rope steps) fill it and it is removed. The board model decides each tap and
// each arrival; the roll plays the decision out and mirrors its state in its fields.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/board/model/BoardDecisions.h"
#include "host/Math.h"
#include "host/engine/Templates.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host {
class TapTarget;
namespace ui {
class Text;
}
} // namespace host

namespace tangle {

struct BoardContext;
class LevelSpawner;
class RollContainer;
class RollsManager;

class Roll : public host::ComponentOf<Roll> {
  public:
    static constexpr int HoldersToFill = 3;
    static constexpr int KnotsPerHolder = 24;
    static constexpr int RopeStepsToFill = HoldersToFill * KnotsPerHolder; // 72
    static constexpr int StartFreezeCount = 3;
    static constexpr int TapVibrationMs = 50;
    static constexpr float JumpPower = 4.f;
    static constexpr float JumpDuration = 0.4f;
    static constexpr float PunchAmount = 0.4f;
    static constexpr float PunchDuration = 0.4f;
    static constexpr int PunchVibrato = 7;
    static constexpr float MovableKeyHeight = 0.7f;
    static constexpr host::Vec3 MovableLockPosition{0, 1.83f, 0};
    static constexpr host::Vec3 RingGrownScale{3.34f, 4.24f, 3.34f};

    int colorId = 0;
    host::Ref<RollsManager> rollsManager;
    std::vector<host::Ref<host::GameObject>> ropeRings;
    float ropeRingsDelay = 0.15f;
    float rollRotationDuration = 0.6f;
    int consumedKnotHoldersCount = 0;
    int usingKnotHoldelsCount = 0;
    host::Ref<host::GameObject> rollModel;
    host::Ref<host::GameObject> notMovableModel;
    host::Ref<host::GameObject> hideModelObj;
    host::Ref<host::GameObject> frozenObj;
    host::Ref<host::GameObject> keyObj;
    host::Ref<host::GameObject> lockObj;
    host::Ref<RollContainer> rollContainer;
    bool isMoved = false;
    bool isMovable = false;
    host::Vec2 targetRollDirection;
    bool isConnectedRoll = false;
    bool isFrozen = false;
    std::string originalName;
    int freezeCount = StartFreezeCount;
    std::vector<host::Ref<host::GameObject>> frozenObjects;
    host::Template iceBreakParticleTemplate;
    host::Template unlockParticleTemplate;
    host::Ref<host::GameObject> iceBreakParticle;
    host::Ref<host::GameObject> ropeCountUiPanel;
    host::Ref<host::ui::Text> ropeCountText;
    int ropeCount = 0;
    host::Ref<host::TapTarget> tapTarget;

    // Parts made from their templates when first needed (a plain roll is three objects, which
    // keeps large boards quick to build). Each part is placed at its template's local position.
    host::Template hideModelTemplate;
    host::Template frozenTemplate; // a root with two child layers
    host::Template keyTemplate;    // carries the Key
    host::Template lockTemplate;
    host::Template ropeRingTemplate;
    host::Template ropeCountPanelTemplate; // holds the fill label's text
    int ropeRingCount = 6;
    float ropeRingsBottom = 0.12f; // local height of the first ring
    float ropeRingsStep = 0.15f;   // between rings

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The board this roll belongs to, and its number in the board's model; set by whoever
    // makes the roll for a level. An unbound roll refuses every tap.
    void Bind(BoardContext& board, RollId id);
    RollId Id() const { return id_; }

    // Taps and movement.
    void HandleTap();
    bool HaveSpaceForRollsIfConnectRolls() const;
    // Starts the move into the container the tap took.
    void MoveRoll(const TapDecision& tap);
    // Takes one layer of ice off each roll the tap thawed.
    void CheckFrozenRolls(const std::vector<RollId>& thawed);
    void Unfreeze();
    void Unlock();
    // Pulls the partner the arrival named after this roll.
    void MoveConnectedRoll(const ArrivalOutcome& arrival);
    Roll* FindConnectedRoll(const std::string& currentRollName) const;
    void CanMove();

    // Rope receiving.
    // Fewer than three holders assigned so far; a roll of no board needs none.
    bool NeedsRope() const;
    // One more holder pays into this roll (consumedKnotHoldersCount follows the model).
    void TakeHolder();
    // Its third holder is assigned.
    bool IsFull() const;
    void FindKnotsHolder();
    void BeginRopeReceivingVisuals();
    void RotateRoll();
    void EnableRingsInvoke();
    void StopRotating();
    void UpdateRopeUI();

    // The lock (key) visual exists and is shown; unshown ones are removed when the roll starts.
    bool IsLocked() const;
    bool HasKey() const;
    // The fill label's text for the current rope count ("0%" … "100%").
    std::string RopeCountLabel() const;
    // The label text for a rope count: rounded percent of 72, below 5 % shown as 0 %.
    static std::string FormatRopeCount(int ropeCount);
    // Shows a part, making it from its template under the roll when it does not exist yet.
    host::GameObject* ShowPart(host::Ref<host::GameObject>& part, const host::Template& t);
    // The rings and the fill label, made on first use.
    void EnsureRopeRings();
    void EnsureRopeCountPanel();
    // Colours the roll model and the not-movable model.
    void SetModelColors(host::Color color);
    host::Color ModelColor() const;

  private:
    void ApplyTap(const TapDecision& tap);
    void Arrive();
    void ApplyArrival(const ArrivalOutcome& arrival);
    void MirrorModel();
    void PlaySound(const char* clipName) const;

    BoardContext* board_ = nullptr;
    RollId id_ = NoRoll;
    friend class BoardRegistry;
    std::size_t registrySlot_ = std::size_t(-1); // position in the registry's roll list
};

} // namespace tangle
