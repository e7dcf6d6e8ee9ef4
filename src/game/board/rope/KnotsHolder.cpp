/*
 * Pays a holder's rope into a roll as a chain of tweens. StartRopeAnimation marks holder and roll
 * as in use, gathers the knots and brings the rope end to the roll. MoveStartRope then moves the
 * rope start along the knots, re-entering itself from each completion until knotsIndex passes the
 * last one, and a final move to the roll leads to TransferEnd, which settles the roll and destroys
 * the holder. The completions hold a Ref and test it, because the holder can be gone before a
 * tween ends.
 */
#include "game/board/rope/KnotsHolder.h"

#include <algorithm>

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rolls/RollsManager.h"
#include "game/board/rope/Column.h"
#include "game/board/rope/PayoutPace.h"
#include "game/board/rope/Rope.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/render/Render.h"
#include "host/tween/Tween.h"

namespace tangle {

using host::Log;

namespace {
constexpr host::Vec3 RollAttachOffset{0, 0.5f, 0};
}

host::GameObject* KnotsHolder::ColumnObject() const {
    host::Transform* parent = transform()->parent();
    return parent ? parent->gameObject() : nullptr;
}

float KnotsHolder::Pace() const {
    // A tool's transfer is the player's own action and keeps the pace the tool animates at.
    if (!useDefaultQueueCompletion) return 1.f;
    const LevelSpawner* spawner = levelSpawner.get();
    const BoardContext* board = spawner ? spawner->Board() : nullptr;
    return board ? PayoutPace(board->model) : 1.f;
}

int KnotsHolder::KnotsPerMove() const {
    // Sped up, 24 knots with knotsIndex at 1 give 23 steps in one move. The floor of 1 keeps the
    // step count valid when no knots are left.
    return Pace() > 1 ? std::max(1, int(knots.size()) - knotsIndex) : 1;
}

void KnotsHolder::StartRopeAnimation(Roll* roll) {
    StartRopeAnimation(roll, {}, true, true);
}

void KnotsHolder::StartRopeAnimation(Roll* roll, std::function<void()> onComplete, bool useDefault,
                                     bool moveColumn) {
    Log::Info("StartRopeAnimation");
    animationCompleteCallback = std::move(onComplete);
    // Must be set before the first Pace() call below, which reads it to choose the speed.
    useDefaultQueueCompletion = useDefault;
    moveColumnDuringAnimation = moveColumn;
    isHolderBusy = true;
    usingRoll = roll;
    if (!roll) return;
    roll->TakeHolder();
    // Several holders can pay into one roll at the same time; TransferEnd takes this back, and the
    // one that brings it to zero finishes the roll.
    roll->usingKnotHoldelsCount += 1;
    roll->UpdateRopeUI();

    if (auto* rope = GetComponent<Rope>()) rope->StartDrawing();
    if (auto* line = GetComponent<host::LineRenderer>()) {
        host::Color color = roll->ModelColor();
        line->startColor = line->endColor = color;
        line->emissionColor = color;
    }
    if (ropeEnd) ropeEnd->transform()->SetParent(roll->transform(), true);

    knots.clear();
    if (knotsParent)
        for (host::Transform* knot : knotsParent->transform()->children())
            knots.emplace_back(knot->gameObject());

    // A contained roll is aimed at through its container, so the target is the slot wherever the
    // roll itself is at this moment.
    host::Vec3 anchor = roll->rollContainer ? roll->rollContainer->transform()->position()
                                            : roll->transform()->position();
    rollPos = anchor + RollAttachOffset;
    host::Ref<KnotsHolder> self = this;
    // Sped up, the rope end is at the roll at once: its flight would be a frame per holder,
    // and a final payout of many holders in a row would wait that much longer for nothing.
    if (!ropeEnd || Pace() > 1) {
        if (ropeEnd) ropeEnd->transform()->SetPosition(rollPos);
        MoveStartRope();
        return;
    }
    host::Tween::Move(ropeEnd->transform(), rollPos, ropeToRollDur / Pace()).OnComplete([self] {
        if (self) self->MoveStartRope();
    });
}

void KnotsHolder::MoveStartRope() {
    host::Ref<KnotsHolder> self = this;
    host::Transform* start = ropeStart ? ropeStart->transform() : transform();
    if (knotsIndex < int(knots.size())) {
        const int steps = KnotsPerMove();
        // The knot where this move ends: knot 1 for a first single step, knot 23 when 23 steps are
        // taken at once from index 1.
        const auto& knot = knots[size_t(knotsIndex + steps - 1)];
        host::Vec3 target = knot ? knot->transform()->position() : start->position();
        // Those 23 steps last 0.05 × 23 / 40, about 0.029, against 1.15 when taken singly at
        // normal pace.
        host::Tween::Move(start, target, ropeMovingDur * float(steps) / Pace())
            .OnComplete([self, steps] {
                // The steps are replayed one by one, so hidden knots and column moves add up the
                // same at either pace. The holder is tested again before each, as a step calls out
                // to other objects.
                for (int step = 0; step < steps && self; ++step)
                    self->KnotStep();
                if (self) self->MoveStartRope();
            });
        return;
    }
    // Each KnotStep hides the knot before the current index, so the last knot is still showing
    // here.
    if (!knots.empty() && knots.back()) knots.back()->SetActive(false);
    Log::Info("Reached end of knots list " + gameObject()->name());
    // Spawning comes before the closing move, while this holder still stands in its column.
    if (useDefaultQueueCompletion)
        if (LevelSpawner* spawner = levelSpawner.get())
            spawner->SpawnNextKnotsHolder(ColumnObject());
    host::Tween::Move(start, rollPos, ropeToRollDur / Pace()).OnComplete([self] {
        if (self) self->TransferEnd();
    });
}

void KnotsHolder::KnotStep() {
    if (usingRoll) usingRoll->UpdateRopeUI();
    if (knotsIndex - 1 >= 0 && knotsIndex - 1 < int(knots.size()) && knots[size_t(knotsIndex - 1)])
        knots[size_t(knotsIndex - 1)]->SetActive(false);
    knotsIndex += 1;
    // Counts 0 to 3, so the column moves on every fourth step. The 23 steps of a 24-knot holder
    // move it five times, on steps 4, 8, 12, 16 and 20.
    if (knotRowCount == KnotsPerRowStep - 1) {
        knotRowCount = 0;
        if (moveColumnDuringAnimation)
            if (host::GameObject* column = ColumnObject())
                if (auto* steps = column->GetComponent<Column>()) steps->MoveDown();
    } else {
        knotRowCount += 1;
    }
}

void KnotsHolder::TransferEnd() {
    host::GameObject* column = ColumnObject();
    // This holder has not left the column yet, so child 1 is taken as the next in line and loses
    // its cover.
    if (useDefaultQueueCompletion && column && column->transform()->childCount() > 1) {
        host::GameObject* next = column->transform()->GetChild(1)->gameObject();
        if (auto* nextHolder = next->GetComponent<KnotsHolder>();
            nextHolder && nextHolder->hidePanel)
            engine().Destroy(nextHolder->hidePanel.get());
    }
    Log::Info("Rope Start Moved " + gameObject()->name());
    RollsManager* manager = rollsManager.get();
    if (Roll* roll = usingRoll.get()) {
        roll->usingKnotHoldelsCount -= 1;
        // With two holders paying in, the first to end leaves the count at 1 and the roll carries
        // on; only the last stops it and may remove it.
        if (roll->usingKnotHoldelsCount == 0) {
            roll->StopRotating();
            if (roll->IsFull() && manager) manager->RemoveRoll(roll);
        }
    }
    // Comes after the removal, so the matching pass sees the row with the full roll gone.
    if (manager) manager->CheckRolls();
    if (animationCompleteCallback) {
        // Moved out and cleared before the call, so the callback runs once even if it leads back
        // to this holder.
        auto callback = std::move(animationCompleteCallback);
        animationCompleteCallback = nullptr;
        callback();
    }
    // The rope end went with the roll when the transfer began; it is part of this rope.
    if (ropeEnd) engine().Destroy(ropeEnd.get());
    // The callback may already have destroyed the holder.
    if (IsAlive()) engine().Destroy(gameObject());
}

} // namespace tangle
