#include "game/board/rolls/Roll.h"

#include <algorithm>
#include <cmath>

#include "game/board/construction/BoardLookup.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Key.h"
#include "game/board/rolls/Pipe.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rolls/RollMovableManager.h"
#include "game/board/rolls/RollsManager.h"
#include "game/board/rope/BoardFeedback.h"
#include "game/board/rope/KnotsHolder.h"
#include "game/flow/GameManager.h"
#include "host/Log.h"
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
            return;
        }
    }
}

// The ice visual's root followed by its active descendants, depth first.
void CollectIce(host::GameObject* object, std::vector<host::Ref<host::GameObject>>& out) {
    for (host::Transform* child : object->transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        out.emplace_back(child->gameObject());
        CollectIce(child->gameObject(), out);
    }
}

} // namespace

void Roll::Awake() {
    BoardRegistry::Of(engine()).Add(this);
    if (!tapTarget) tapTarget = GetComponent<host::TapTarget>();
    if (tapTarget) tapTarget->onTap = [this] { HandleTap(); };
}

void Roll::OnDestroy() {
    BoardRegistry::Of(engine()).Remove(this);
}

void Roll::Start() {
    FindRollsManager();
    FindGameManager();
    // From here on a roll is locked exactly when its lock exists, and carries a key exactly
    // when its key exists.
    if (lockObj && !lockObj->activeSelf()) engine().Destroy(lockObj.get());
    if (keyObj && !keyObj->activeSelf()) engine().Destroy(keyObj.get());
    if (isFrozen && frozenObj) {
        frozenObjects.clear();
        frozenObjects.emplace_back(frozenObj.get());
        CollectIce(frozenObj.get(), frozenObjects);
    }
}

GameManager* Roll::FindGameManager() {
    return LookUpGameManager(gameManager, engine());
}

RollsManager* Roll::FindRollsManager() {
    return LookUp(rollsManager, engine());
}

LevelSpawner* Roll::FindLevelSpawner() const {
    if (rollsManager && rollsManager->levelSpawner) return rollsManager->levelSpawner.get();
    return engine().FindObjectOfType<LevelSpawner>();
}

// ---------------------------------------------------------------- taps and movement

void Roll::HandleTap() {
    if (isMoved || !isMovable || isFrozen || IsLocked()) return;
    GameManager* flow = FindGameManager();
    if (!flow || !flow->gameStarted) return;
    if (isConnectedRoll && !HaveSpaceForRollsIfConnectRolls()) return;
    RollsManager* manager = FindRollsManager();
    RollContainer* container = manager ? manager->FirstEmptyContainer() : nullptr;
    if (!container) return;

    VibrateDevice(engine(), TapVibrationMs);
    PlayBoardSound("RollMove");
    rollContainer = container;
    container->roll = this;
    originalName = gameObject()->name();
    gameObject()->SetName(MovedRollName);
    MoveRoll();
    if (tapTarget) engine().Destroy(tapTarget.get());
    isMoved = true;
}

bool Roll::HaveSpaceForRollsIfConnectRolls() const {
    RollsManager* manager =
        rollsManager ? rollsManager.get() : engine().FindObjectOfType<RollsManager>();
    return manager && manager->EmptyContainerCount() >= 2;
}

void Roll::MoveRoll() {
    isMoved = true;
    if (HasKey())
        if (Key* key = keyObj->GetComponent<Key>()) key->FindLockedRolls();
    CheckFrozenRolls();
    RemoveMergeRing(gameObject());
    host::Tween::PunchScale(transform(), Vec3::One() * PunchAmount, PunchDuration, PunchVibrato, 1);
    Vec3 target = rollContainer ? rollContainer->transform()->position() : transform()->position();
    host::Ref<Roll> self = this;
    host::Tween::Jump(transform(), target, JumpPower, 1, JumpDuration).OnComplete([self] {
        if (self) self->Arrive();
    });
}

void Roll::Arrive() {
    PlayBoardSound("RollMoved");
    EnsureRopeCountPanel();
    if (ropeCountUiPanel) {
        ropeCountUiPanel->SetActive(true);
        ropeCountUiPanel->transform()->SetParent(nullptr, true);
        ropeCountUiPanel->transform()->SetRotation(host::Quat::Identity());
    }
    std::vector<Pipe*> pipes = BoardRegistry::Of(engine()).Pipes();
    for (Pipe* pipe : pipes)
        if (pipe->IsAlive() && pipe->IsEmitting()) pipe->CheckRollMoved();
    if (RollMovableManager* movable = LookUp(movableManager_, engine()))
        movable->CheckAllRollsMovable();
    if (isConnectedRoll) MoveConnectedRoll();
    FindKnotsHolder();
    if (RollsManager* manager = FindRollsManager()) manager->CheckRetry();
}

void Roll::CheckFrozenRolls() {
    std::vector<Roll*> rolls = BoardRegistry::Of(engine()).Rolls();
    for (Roll* roll : rolls)
        if (roll->IsAlive() && roll->isFrozen && roll->isMovable) roll->Unfreeze();
}

void Roll::Unfreeze() {
    PlayBoardSound("IceBreak");
    if (!iceBreakParticle && iceBreakParticleTemplate)
        iceBreakParticle =
            engine().Instantiate(iceBreakParticleTemplate, transform()->position() + IceBreakOffset,
                                 host::Quat::Identity(), transform());
    PlayParticle(iceBreakParticle.get());
    int f = freezeCount;
    freezeCount = f - 1;
    if (f - 1 >= 0 && size_t(f - 1) < frozenObjects.size() && frozenObjects[size_t(f - 1)])
        engine().Destroy(frozenObjects[size_t(f - 1)].get());
    if (freezeCount <= 0) isFrozen = false;
}

void Roll::Unlock() {
    PlayBoardSound("Unlock");
    if (unlockParticleTemplate)
        PlayParticle(engine().Instantiate(unlockParticleTemplate,
                                          transform()->position() + UnlockOffset,
                                          host::Quat::Identity(), transform()));
    if (lockObj) engine().Destroy(lockObj.get());
}

void Roll::MoveConnectedRoll() {
    Roll* partner = FindConnectedRoll(originalName);
    if (!partner) return;
    RemoveMergeRing(partner->gameObject());
    partner->isConnectedRoll = false;
    partner->HandleTap();
}

Roll* Roll::FindConnectedRoll(const std::string& currentRollName) const {
    auto cell = ParseCellName(currentRollName);
    if (!cell) return nullptr;
    int x = cell->x + int(targetRollDirection.x);
    int y = cell->y + int(targetRollDirection.y);
    host::GameObject* partner = engine().Find(CellName(RollPrefix, x, y));
    return partner ? partner->GetComponent<Roll>() : nullptr;
}

void Roll::CanMove() {
    isMovable = true;
    SetActive(rollModel, true);
    SetActive(notMovableModel, false);
    SetActive(hideModelObj, false);
    if (HasKey()) {
        Vec3 p = keyObj->transform()->position();
        keyObj->transform()->SetPosition({p.x, MovableKeyHeight, p.z});
    } else if (IsLocked()) {
        lockObj->transform()->SetLocalPosition(MovableLockPosition);
    }
}

// ---------------------------------------------------------------- rope receiving

void Roll::FindKnotsHolder() {
    if (consumedKnotHoldersCount == HoldersToFill) return;
    host::Log::Info("FindKnotsHolder " + gameObject()->name());
    LevelSpawner* spawner = FindLevelSpawner();
    if (!spawner) return;
    // Starting a holder never changes the column list, but walk a copy all the same.
    std::vector<host::Ref<host::GameObject>> columns = spawner->columnTransforms;
    for (const auto& column : columns) {
        if (!column) continue;
        host::Log::Info("knotsHolder " + column->name());
        KnotsHolder* front = LevelSpawner::FrontHolder(column.get());
        if (front && consumedKnotHoldersCount <= HoldersToFill - 1 && !front->isHolderBusy &&
            front->colorId == colorId) {
            front->StartRopeAnimation(this);
            BeginRopeReceivingVisuals();
        }
    }
}

void Roll::BeginRopeReceivingVisuals() {
    // Registered here rather than at construction: most rolls never receive rope before a
    // level is cleared, and large boards build faster without it.
    Method("EnableRingsInvoke", &Roll::EnableRingsInvoke);
    EnsureRopeRings();
    InvokeRepeating("EnableRingsInvoke", 0, ropeRingsDelay);
    RotateRoll();
}

void Roll::RotateRoll() {
    host::Tween::Rotate(transform(), {0, 360, 0}, rollRotationDuration,
                        host::RotateMode::FastBeyond360)
        .SetEase(host::Ease::Linear)
        .SetLoops(-1, host::LoopType::Restart);
}

void Roll::EnableRingsInvoke() {
    for (const auto& ring : ropeRings) {
        if (!ring || ring->transform()->localScale().x != 0) continue;
        if (auto* model = ring->GetComponent<host::ModelRenderer>()) model->color = ModelColor();
        host::Tween::Scale(ring->transform(), RingGrownScale, ropeRingsDelay);
        return;
    }
}

void Roll::StopRotating() {
    if (usingKnotHoldelsCount != 0) return;
    host::Tween::Kill(gameObject());
    CancelInvoke("EnableRingsInvoke");
}

void Roll::UpdateRopeUI() {
    ropeCount += 1;
    EnsureRopeCountPanel();
    if (ropeCountText) ropeCountText->text = RopeCountLabel();
}

std::string Roll::RopeCountLabel() const {
    return FormatRopeCount(ropeCount);
}

std::string Roll::FormatRopeCount(int count) {
    float p = float(count) / float(RopeStepsToFill) * 100.f;
    if (count <= RopeStepsToFill - 1 && p < 5.f) p = 0;
    p = std::clamp(p, 0.f, 100.f);
    return std::to_string(std::lround(p)) + "%";
}

host::GameObject* Roll::ShowPart(host::Ref<host::GameObject>& part, const host::Template& t) {
    if (!part && t) part = engine().Instantiate(t, transform());
    if (part) part->SetActive(true);
    return part.get();
}

void Roll::EnsureRopeRings() {
    if (!ropeRings.empty() || !ropeRingTemplate) return;
    for (int i = 0; i < ropeRingCount; ++i) {
        host::GameObject* ring = engine().Instantiate(ropeRingTemplate, transform());
        if (!ring) return;
        ring->transform()->SetLocalPosition({0, ropeRingsBottom + ropeRingsStep * float(i), 0});
        ring->transform()->SetLocalScale(Vec3::Zero());
        ropeRings.emplace_back(ring);
    }
}

void Roll::EnsureRopeCountPanel() {
    if (ropeCountUiPanel || !ropeCountPanelTemplate) return;
    ropeCountUiPanel = engine().Instantiate(ropeCountPanelTemplate, transform());
    if (!ropeCountUiPanel) return;
    ropeCountText = ropeCountUiPanel->GetComponentInChildren<host::ui::Text>(true);
    if (ropeCountText) ropeCountText->text = RopeCountLabel();
    ropeCountUiPanel->SetActive(false); // shown when the roll lands
}

void Roll::SetModelColors(host::Color color) {
    for (const auto* model : {&rollModel, &notMovableModel})
        if (*model)
            if (auto* renderer = (*model)->GetComponent<host::ModelRenderer>())
                renderer->color = color;
}

host::Color Roll::ModelColor() const {
    if (rollModel)
        if (auto* renderer = rollModel->GetComponent<host::ModelRenderer>()) return renderer->color;
    return host::Color::White();
}

bool Roll::IsLocked() const {
    return lockObj && lockObj->activeSelf();
}

bool Roll::HasKey() const {
    return keyObj && keyObj->activeSelf();
}

} // namespace tangle
