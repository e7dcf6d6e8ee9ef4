/*
 * Plays out on the board what the model decides for a roll. A tap goes from HandleTap to the
 * model, and an accepted one goes through ApplyTap and MoveRoll into a jump whose end calls
 * Arrive. Arrive asks the model what the landing changes, applies it to pipes, neighbours and a
 * connected partner, then looks for matching knot holders. Rope receiving grows rings, spins the
 * roll and updates the fill label. Bind must come before the first tap, since the model and the
 * registry are both reached through the board.
 */
#include "game/board/rolls/Roll.h"

#include <algorithm>
#include <cmath>

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/effects/RefusedTapShake.h"
#include "game/board/rolls/Key.h"
#include "game/board/rolls/Pipe.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rolls/RollMovableManager.h"
#include "game/board/rolls/RollsManager.h"
#include "game/board/rolls/Spool.h"
#include "game/board/rope/KnotsHolder.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/input/TapTarget.h"
#include "host/render/Render.h"
#include "host/tween/Tween.h"
#include "host/ui/text/Text.h"

namespace tangle {

using host::Vec3;

namespace {

constexpr Vec3 IceBreakOffset{0, 0.5f, 0};
constexpr Vec3 UnlockOffset{0, 1.5f, 0};

void PlayParticle(host::GameObject* particle) {
    if (!particle) return;
    if (auto* burst = particle->GetComponentInChildren<host::ParticleBurst>(true)) burst->Play();
}

void SetActive(const host::Ref<host::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void RemoveMergeRing(host::GameObject* roll) {
    for (host::Transform* child : roll->transform()->children()) {
        if (child->gameObject()->name() == MergeRingName) {
            roll->engine().Destroy(child->gameObject());
            // One ring at most is removed; returning here also ends the walk over the child list
            // once a child has been destroyed.
            return;
        }
    }
}

// The ice visual's root followed by its active descendants, depth first.
void CollectIce(host::GameObject* object, std::vector<host::Ref<host::GameObject>>& out) {
    for (host::Transform* child : object->transform()->children()) {
        // An inactive child is left out together with everything below it.
        if (!child->gameObject()->activeSelf()) continue;
        out.emplace_back(child->gameObject());
        CollectIce(child->gameObject(), out);
    }
}

} // namespace

void Roll::Awake() {
    if (!tapTarget) tapTarget = GetComponent<host::TapTarget>();
    if (tapTarget) tapTarget->onTap = [this] { HandleTap(); };
}

void Roll::Bind(BoardContext& board, RollId id) {
    board_ = &board;
    id_ = id;
    rollsManager = board.rollsManager;
    board.registry.Add(this, id);
}

void Roll::OnDestroy() {
    // A roll that was never bound was never registered, so there is nothing to take out.
    if (board_) board_->registry.Remove(this);
}

void Roll::Start() {
    // From here on a roll is locked exactly when its lock exists, and carries a key exactly
    // when its key exists.
    if (lockObj && !lockObj->activeSelf()) engine().Destroy(lockObj.get());
    if (keyObj && !keyObj->activeSelf()) engine().Destroy(keyObj.get());
    if (isFrozen && frozenObj) {
        frozenObjects.clear();
        // The root must stay at index 0: Unfreeze removes layers from the highest index down, and
        // the root holds all the others.
        frozenObjects.emplace_back(frozenObj.get());
        CollectIce(frozenObj.get(), frozenObjects);
    }
}

void Roll::PlaySound(const char* clipName) const {
    if (board_) board_->feedback.PlaySound(clipName);
}

// The fields the rest of the game reads, as the model has them.
void Roll::MirrorModel() {
    // Needs a bound roll, because board_ is not checked here.
    const BoardModel::RollState& state = board_->model.State(id_);
    isMoved = !state.onBoard;
    isMovable = state.movable;
    isFrozen = state.frozen;
    freezeCount = state.freezeCount;
    isConnectedRoll = state.connected;
}

// ---------------------------------------------------------------- taps and movement

void Roll::HandleTap() {
    if (!board_) return;
    // The model takes the container and frees the cell in this call, so everything after it only
    // shows a decision already made.
    const TapDecision tap = board_->model.Tap(id_);
    if (RefusedTapShake::Shows(tap.refusal)) RefusedTapShake::Play(*this);
    // Refused taps are reported too, and the listener runs before the roll is renamed or starts to
    // move.
    if (board_->playerTapped) board_->playerTapped(id_, tap.refusal);
    ApplyTap(tap);
}

// Shared by the player's tap and the pull on a partner, whose decision was made when the first
// roll landed.
void Roll::ApplyTap(const TapDecision& tap) {
    if (!tap.Accepted()) return; // refused taps are silent
    board_->feedback.Vibrate(TapVibrationMs);
    PlaySound("RollMove");
    RollsManager* manager = board_->rollsManager.get();
    // A negative container number turns into a huge size_t, fails the bound check and gives no
    // container.
    RollContainer* container = manager && size_t(tap.container) < manager->rollContainers.size()
                                   ? manager->rollContainers[size_t(tap.container)].get()
                                   : nullptr;
    rollContainer = container;
    if (container) container->roll = this;
    // Saved before the rename, as the old name is the one that can carry the cell.
    originalName = gameObject()->name();
    gameObject()->SetName(MovedRollName);
    // MoveRoll reads rollContainer for its target, so the container must be linked before this
    // call.
    MoveRoll(tap);
    if (tapTarget) engine().Destroy(tapTarget.get());
    board_->events.Report(BoardOutcome::Changed);
}

bool Roll::HaveSpaceForRollsIfConnectRolls() const {
    // A connected pair takes two containers, one for each roll.
    return board_ && board_->model.EmptyContainerCount() >= 2;
}

void Roll::MoveRoll(const TapDecision& tap) {
    MirrorModel();
    if (tap.sendsKey && HasKey())
        if (auto* key = keyObj->GetComponent<Key>())
            key->FindLockedRolls(board_->registry.RollById(tap.keyTarget), board_->feedback);
    CheckFrozenRolls(tap.thawed);
    RemoveMergeRing(gameObject());
    host::Tween::PunchScale(transform(), Vec3::One() * PunchAmount, PunchDuration, PunchVibrato, 1);
    // Without a container the roll jumps on the spot, so Arrive still runs and the landing reaches
    // the model.
    Vec3 target = rollContainer ? rollContainer->transform()->position() : transform()->position();
    // The roll may be destroyed during the jump; the reference is then empty and Arrive is
    // skipped.
    host::Ref<Roll> self = this;
    host::Tween::Jump(transform(), target, JumpPower, 1, JumpDuration).OnComplete([self] {
        if (self) self->Arrive();
    });
}

void Roll::Arrive() {
    PlaySound("RollMoved");
    EnsureRopeCountPanel();
    // The label is detached from the roll before FindKnotsHolder can start the spin, otherwise it
    // would turn with the roll.
    if (ropeCountUiPanel) {
        ropeCountUiPanel->SetActive(true);
        ropeCountUiPanel->transform()->SetParent(nullptr, true);
        ropeCountUiPanel->transform()->SetRotation(host::Quat::Identity());
    }
    // The landing is applied before holders are sought, and CheckRetry comes last so that it sees
    // the refilled cells and the holders just started.
    ApplyArrival(board_->model.Land(id_));
    FindKnotsHolder();
    if (RollsManager* manager = board_->rollsManager.get()) manager->CheckRetry();
    board_->events.Report(BoardOutcome::Changed);
}

// Pipes refill before movability is applied, so a refilled cell blocks its neighbours at once.
void Roll::ApplyArrival(const ArrivalOutcome& arrival) {
    for (const PipeEmission& emission : arrival.emissions) {
        Pipe* pipe = board_->registry.PipeById(emission.pipe);
        // The model already has the emitted roll standing on its cell; without Discard a roll with
        // no piece would go on blocking it.
        if (!pipe || !pipe->SpawnRoll(emission)) board_->model.Discard(emission.roll);
    }
    if (RollMovableManager* movable = board_->movable.get())
        movable->MakeMovable(arrival.madeMovable);
    if (arrival.partner != NoRoll) MoveConnectedRoll(arrival);
}

void Roll::CheckFrozenRolls(const std::vector<RollId>& thawed) {
    for (RollId id : thawed)
        if (Roll* roll = board_->registry.RollById(id)) roll->Unfreeze();
}

void Roll::Unfreeze() {
    PlaySound("IceBreak");
    // The particle is made for the first layer and played again for later ones.
    if (!iceBreakParticle && iceBreakParticleTemplate)
        iceBreakParticle =
            engine().Instantiate(iceBreakParticleTemplate, transform()->position() + IceBreakOffset,
                                 host::Quat::Identity(), transform());
    PlayParticle(iceBreakParticle.get());
    // The field still holds the count from before the thaw, because the model has counted down but
    // MirrorModel runs only at the end. With a root and two layers, count 3 destroys index 2,
    // count 2 index 1, and count 1 the root. Mirroring first would pick the wrong layer.
    int f = freezeCount;
    if (f - 1 >= 0 && size_t(f - 1) < frozenObjects.size() && frozenObjects[size_t(f - 1)])
        engine().Destroy(frozenObjects[size_t(f - 1)].get());
    if (board_) MirrorModel();
}

void Roll::Unlock() {
    PlaySound("Unlock");
    if (unlockParticleTemplate)
        PlayParticle(engine().Instantiate(unlockParticleTemplate,
                                          transform()->position() + UnlockOffset,
                                          host::Quat::Identity(), transform()));
    if (lockObj) engine().Destroy(lockObj.get());
    // The lock was claimed at the tap, but the model opens it only now, when the key's flight has
    // ended.
    if (board_) board_->model.OpenLock(id_);
}

void Roll::MoveConnectedRoll(const ArrivalOutcome& arrival) {
    Roll* partner = board_->registry.RollById(arrival.partner);
    if (!partner) return;
    // The ring goes and the pair is parted even if the partner's tap was refused; ApplyTap then
    // simply returns.
    RemoveMergeRing(partner->gameObject());
    partner->isConnectedRoll = false;
    // Calling ApplyTap rather than HandleTap avoids a second decision by the model, and
    // playerTapped is not called for a pull.
    partner->ApplyTap(arrival.partnerTap);
}

Roll* Roll::FindConnectedRoll(const std::string& currentRollName) const {
    auto cell = ParseCellName(currentRollName);
    if (!cell || !board_) return nullptr;
    // For a name giving cell (2, 3) and a direction of (1, 0), the partner is looked up on (3, 3).
    Cell step{int(targetRollDirection.x), int(targetRollDirection.y)};
    return board_->registry.RollById(board_->model.RollOn(*cell + step));
}

void Roll::CanMove() {
    // Changes only this piece's field and looks; the model keeps its own movable flag.
    isMovable = true;
    SetActive(rollModel, true);
    SetActive(notMovableModel, false);
    SetActive(hideModelObj, false);
    if (HasKey()) {
        Vec3 p = keyObj->transform()->position();
        // The key is raised in world space and keeps its x and z, while the lock below gets a
        // fixed local position. A roll with both moves only its key.
        keyObj->transform()->SetPosition({p.x, MovableKeyHeight, p.z});
    } else if (IsLocked()) {
        lockObj->transform()->SetLocalPosition(MovableLockPosition);
    }
}

// ---------------------------------------------------------------- rope receiving

static_assert(Roll::HoldersToFill == BoardModel::HoldersToFill);

bool Roll::NeedsRope() const {
    return board_ && board_->model.NeedsRope(id_);
}

void Roll::TakeHolder() {
    // The field copies the model's count instead of adding one, so the two cannot drift apart
    // here.
    if (board_) consumedKnotHoldersCount = board_->model.TakeHolder(id_);
}

bool Roll::IsFull() const {
    return board_ && board_->model.IsFull(id_);
}

void Roll::FindKnotsHolder() {
    if (IsFull()) return;
    host::Log::Info("FindKnotsHolder " + gameObject()->name());
    LevelSpawner* spawner = board_ ? board_->spawner.get() : nullptr;
    if (!spawner) return;
    // Starting a holder never changes the column list, but walk a copy all the same.
    std::vector<host::Ref<host::GameObject>> columns = spawner->columnTransforms;
    for (const auto& column : columns) {
        if (!column) continue;
        host::Log::Info("knotsHolder " + column->name());
        KnotsHolder* front = LevelSpawner::FrontHolder(column.get());
        // NeedsRope is asked again for each column, so the roll stops taking holders as soon as
        // its third is assigned.
        if (front && NeedsRope() && !front->isHolderBusy && front->colorId == colorId) {
            front->StartRopeAnimation(this);
            BeginRopeReceivingVisuals();
        }
    }
}

void Roll::BeginRopeReceivingVisuals() {
    // Registered here rather than at construction: most rolls never receive rope before a
    // level is cleared, and large boards build faster without it.
    Method("EnableRingsInvoke", &Roll::EnableRingsInvoke);
    // The rings must exist before the repeating call starts, since it only grows rings it finds in
    // the list.
    EnsureRopeRings();
    InvokeRepeating("EnableRingsInvoke", 0, ropeRingsDelay);
    RotateRoll();
}

void Roll::RotateRoll() {
    // A full turn at linear speed joins the next without a jump or a pause, and -1 repeats it
    // until the tween is killed.
    host::Tween::Rotate(transform(), {0, 360, 0}, rollRotationDuration,
                        host::RotateMode::FastBeyond360)
        .SetEase(host::Ease::Linear)
        .SetLoops(-1, host::LoopType::Restart);
}

void Roll::EnableRingsInvoke() {
    for (const auto& ring : ropeRings) {
        // Zero scale marks a ring that is not shown yet. Each call grows the first such ring and
        // returns, so six rings at 0.15 s apart appear one by one from the bottom; once all are
        // grown, a call does nothing.
        if (!ring || ring->transform()->localScale().x != 0) continue;
        if (auto* model = ring->GetComponent<host::ModelRenderer>()) model->color = ModelColor();
        host::Tween::Scale(ring->transform(), RingGrownScale, ropeRingsDelay);
        return;
    }
}

void Roll::StopRotating() {
    // The spin goes on while holders are still counted as paying in, so the count must reach 0
    // before this call has an effect.
    if (usingKnotHoldelsCount != 0) return;
    host::Tween::Kill(gameObject());
    CancelInvoke("EnableRingsInvoke");
}

void Roll::UpdateRopeUI() {
    ropeCount += 1;
    EnsureRopeCountPanel();
    if (ropeCountText) ropeCountText->text = RopeCountLabel();
    // The wound rope grows with every step paid in.
    if (rollModel)
        if (auto* spool = rollModel->GetComponent<Spool>())
            spool->Fill(float(ropeCount) / float(RopeStepsToFill));
}

std::string Roll::RopeCountLabel() const {
    return FormatRopeCount(ropeCount);
}

std::string Roll::FormatRopeCount(int count) {
    float p = float(count) / float(RopeStepsToFill) * 100.f;
    // Three steps are about 4.2 % and show as 0%; four are about 5.6 % and show as 6%. Counts
    // above 72 are held at 100%.
    if (count <= RopeStepsToFill - 1 && p < 5.f) p = 0;
    p = std::clamp(p, 0.f, 100.f);
    return std::to_string(std::lround(p)) + "%";
}

host::GameObject* Roll::ShowPart(host::Ref<host::GameObject>& part, const host::Template& t) {
    // An existing part is reused; with neither a part nor a template the result is null.
    if (!part && t) part = engine().Instantiate(t, transform());
    if (part) part->SetActive(true);
    return part.get();
}

void Roll::EnsureRopeRings() {
    // A list that is not empty counts as done, so rings are never added twice.
    if (!ropeRings.empty() || !ropeRingTemplate) return;
    for (int i = 0; i < ropeRingCount; ++i) {
        host::GameObject* ring = engine().Instantiate(ropeRingTemplate, transform());
        if (!ring) return;
        // With the default values the first ring sits at 0.12 and the sixth at 0.12 + 5 × 0.15 =
        // 0.87.
        ring->transform()->SetLocalPosition({0, ropeRingsBottom + ropeRingsStep * float(i), 0});
        // EnableRingsInvoke looks for exactly this zero scale.
        ring->transform()->SetLocalScale(Vec3::Zero());
        ropeRings.emplace_back(ring);
    }
}

void Roll::EnsureRopeCountPanel() {
    if (ropeCountUiPanel || !ropeCountPanelTemplate) return;
    ropeCountUiPanel = engine().Instantiate(ropeCountPanelTemplate, transform());
    if (!ropeCountUiPanel) return;
    ropeCountText = ropeCountUiPanel->GetComponentInChildren<host::ui::Text>(true);
    // Filled in at once, so the label is right even before the next rope step arrives.
    if (ropeCountText) ropeCountText->text = RopeCountLabel();
    ropeCountUiPanel->SetActive(false); // shown when the roll lands
}

void Roll::SetModelColors(host::Color color) {
    // Both models are painted, so the colour stays the same when CanMove swaps one for the other.
    for (const auto* model : {&rollModel, &notMovableModel})
        PaintRollModel(model->get(), color);
}

host::Color Roll::ModelColor() const {
    if (rollModel)
        if (auto* renderer = rollModel->GetComponent<host::ModelRenderer>()) return renderer->color;
    // White stands in when there is no model or it has no renderer, so rings can still be
    // coloured.
    return host::Color::White();
}

bool Roll::IsLocked() const {
    return lockObj && lockObj->activeSelf();
}

bool Roll::HasKey() const {
    return keyObj && keyObj->activeSelf();
}

} // namespace tangle
