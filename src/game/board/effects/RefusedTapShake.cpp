/*
 * Answers a refused tap on a roll with a fading sideways wobble and a red shell over the visible
 * model. Play prepares the flash and hands over to RollMoment, whose Update calls Pose until the
 * time is up or the roll has moved, then restores the parts and calls Ended. The component and its
 * flash object stay on the roll and are reused by later taps.
 */
#include "game/board/effects/RefusedTapShake.h"

#include <algorithm>
#include <cmath>

#include "game/board/rolls/Roll.h"
#include "game/board/rolls/Spool.h"
#include "host/engine/Engine.h"
#include "host/render/Render.h"

namespace tangle {

namespace {

constexpr float FlashGrowth = 1.08f; // the flash sits just outside the roll's surface
constexpr const char* FlashName = "RefusalFlash";

// The model the player sees of the roll now: raised, sunk or hidden.
const host::ModelRenderer* VisibleModel(const Roll& roll) {
    // The hide model is asked first, so it wins if several parts are active at once.
    for (const auto* part : {&roll.hideModelObj, &roll.rollModel, &roll.notMovableModel})
        if (*part && (*part)->activeSelf())
            if (auto* model = (*part)->GetComponentInChildren<host::ModelRenderer>()) return model;
    return nullptr;
}

} // namespace

bool RefusedTapShake::Shows(TapRefusal refusal) {
    switch (refusal) {
    case TapRefusal::NotMovable:
    case TapRefusal::Frozen:
    case TapRefusal::Locked:
    case TapRefusal::NoRoomForPair:
    case TapRefusal::NoEmptyContainer:
        return true;
    default:
        return false;
    }
}

// A tap during a running shake restarts it. Without the Restore, Begin would capture the shifted
// parts as their resting places and the roll would stay off centre.
void RefusedTapShake::Play(Roll& roll) {
    auto* shake = roll.GetComponent<RefusedTapShake>();
    if (!shake) shake = roll.gameObject()->AddComponent<RefusedTapShake>();
    // The parts back in place, then the flash over them, so it shakes with the rest.
    shake->parts_.Restore();
    shake->MakeFlash(roll);
    shake->Begin(roll, Duration);
}

void RefusedTapShake::MakeFlash(Roll& roll) {
    const host::ModelRenderer* model = VisibleModel(roll);
    if (!model) return;
    if (!flash_) {
        flash_ = engine().CreateObject(FlashName, roll.transform());
        flash_->AddComponent<host::ModelRenderer>();
    }
    const host::Transform* source = model->transform();
    flash_->transform()->SetPosition(source->position());
    flash_->transform()->SetRotation(source->rotation());
    auto* shell = flash_->GetComponent<host::ModelRenderer>();
    shell->shape = model->shape;
    host::Vec3 size = model->size;
    // A spool's flanges stand out past its coil: the flash wraps the whole spool.
    if (auto* spool = model->GetComponent<Spool>()) {
        shell->shape = host::ModelRenderer::Shape::Cylinder;
        size = spool->OuterSize();
    }
    // The flash is a child of the roll and inherits its scale, so the root's scale is divided out
    // of the model's world size. A model of size 1 at world scale 2 under a root of scale 2 gets 1
    // * 2 / 2 * 1.08 = 1.08.
    host::Vec3 scale = source->lossyScale();
    host::Vec3 rootScale = roll.transform()->lossyScale();
    shell->size = {size.x * scale.x / rootScale.x * FlashGrowth,
                   size.y * scale.y / rootScale.y * FlashGrowth,
                   size.z * scale.z / rootScale.z * FlashGrowth};
    shell->color = FlashColor;
    shell->alpha = FlashAlpha;
    flash_->SetActive(true);
}

void RefusedTapShake::Pose(float t) {
    const float k = t / Duration;
    // The swing shrinks linearly to zero at the end: the first peak, near k = 1/16, reaches about
    // 0.056 of the 0.06 amplitude. The flash fades sooner, with half its alpha left at 0.15 s and
    // none from 0.3 s on, where the clamp keeps it from going negative.
    const float offset = (1 - k) * std::sin(2 * host::Pi * Wobbles * k) * Amplitude;
    parts_.Shift({offset, 0, 0});
    if (flash_)
        if (auto* shell = flash_->GetComponent<host::ModelRenderer>())
            shell->alpha = FlashAlpha * std::max(0.f, 1 - t / FlashDuration);
}

void RefusedTapShake::Ended() {
    if (flash_) flash_->SetActive(false);
}

} // namespace tangle
