#include "app/effects/TapHints.h"

#include <cmath>

#include "game/board/construction/BoardContext.h"
#include "game/board/effects/RollPulse.h"
#include "game/board/rolls/Roll.h"
#include "game/flow/GameManager.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"
#include "host/store/Prefs.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"

namespace tangle {

namespace {

using host::Color;
using host::Vec2;
using host::Vec3;
using host::ui::Placement;
using host::ui::Ui;

constexpr float PixelsPerUnit = 52.f;
constexpr Vec3 HandOffset{0.05f, 0.95f, 0}; // the fingertip, from the roll's foot
constexpr float HandBob = 0.35f;            // world units the hand rises between taps
constexpr Color Skin{1.f, 1.f, 1.f};
constexpr Color Outline{0.08f, 0.09f, 0.16f};
constexpr Color Ripple{1.f, 1.f, 1.f, 0.5f};

bool Used(const char* key) {
    return host::PlayerPrefs::GetInt(key, 0) != 0;
}

void MarkUsed(const char* key) {
    host::PlayerPrefs::SetInt(key, 1);
    host::PlayerPrefs::Save();
}

// One piece of the hand: its dark outline in the back layer, its white face in the front one,
// so the pieces join into one silhouette.
struct HandLayers {
    host::GameObject* outlines;
    host::GameObject* faces;
};

void Piece(const HandLayers& layers, const char* name, Vec2 size, Vec2 centre, float angle,
           bool ellipse = false) {
    constexpr float Border = 5;
    auto place = [&](host::GameObject* layer, Vec2 s, Color c) {
        auto part = Ui::Panel(layer, name, Placement::At({0.5f, 0}, s, centre), c).PassThrough();
        if (ellipse)
            part.Ellipse();
        else
            part.Rounded();
        part->transform()->SetLocalEulerAngles({0, 0, angle});
    };
    place(layers.outlines, size + Vec2{Border, Border} * 2, Outline);
    place(layers.faces, size, Skin);
}

} // namespace

TapHints& TapHints::Build(GameManager& gameFlow, BoardContext& board) {
    auto* hints = host::GameObject::Create("TapHints")->AddComponent<TapHints>();
    hints->flow = &gameFlow;
    hints->board_ = &board;
    host::Ref<TapHints> self(hints);
    board.playerTapped = [self](RollId, TapRefusal refusal) {
        if (self) self->HearTap(refusal == TapRefusal::None);
    };
    return *hints;
}

bool TapHints::Playing() const {
    return flow && flow->gameStarted && !flow->isWin && !flow->isRetry;
}

Roll* TapHints::RollThatCanGo() const {
    if (!board_) return nullptr;
    // While the flow plays, the board takes taps, so the model's answer is the tap's.
    for (Roll* roll : board_->registry.Rolls())
        if (board_->model.RefusalOf(roll->Id()) == TapRefusal::None) return roll;
    return nullptr;
}

void TapHints::HearTap(bool accepted) {
    idle_ = 0;
    if (!accepted) return;
    // The first taken tap of the first level is the one the hand asks for, even one made
    // before the hand had a frame to show itself.
    if (flow && flow->levelNo == 0 && !Used(HandUsedKey)) MarkUsed(HandUsedKey);
    HideHand();
    if (pulseWaitsForTap_) {
        pulseWaitsForTap_ = false;
        MarkUsed(PulseUsedKey);
    }
}

void TapHints::Update() {
    if (!Playing()) {
        HideHand();
        idle_ = 0;
        return;
    }
    if (flow->levelNo == 0 && !Used(HandUsedKey)) {
        if (!handTarget_ || handTarget_->isMoved) {
            if (Roll* roll = RollThatCanGo())
                ShowHand(*roll);
            else
                HideHand();
        }
        PoseHand();
        return; // the hand says it already; no pulse beside it
    }
    if (Used(PulseUsedKey)) return;
    Roll* roll = RollThatCanGo();
    if (!roll) {
        idle_ = 0; // nothing to tap: the player is not idle, the board is
        return;
    }
    idle_ += engine().Time().deltaTime;
    if (idle_ < IdleSeconds) return;
    idle_ = 0;
    RollPulse::Play(*roll);
    pulseWaitsForTap_ = true;
    ++pulses_;
}

Roll* TapHints::HandTarget() const {
    return HandShown() ? handTarget_.get() : nullptr;
}

bool TapHints::HandShown() const {
    return hand_ && hand_->activeSelf();
}

void TapHints::ShowHand(Roll& roll) {
    if (!hand_) BuildHand();
    if (!HandShown()) handShownAt_ = engine().Time().time;
    handTarget_ = &roll;
    hand_->SetActive(true);
}

void TapHints::HideHand() {
    if (hand_) hand_->SetActive(false);
    handTarget_ = nullptr;
}

// A pointing hand, fingertip at the canvas' pivot, leaning a little, and the ring of a tap.
void TapHints::BuildHand() {
    hand_ = engine().CreateObject("TapHand", transform());
    hand_->transform()->SetLocalScale(Vec3::One() * (1.f / PixelsPerUnit));
    auto* canvas = hand_->AddComponent<host::ui::Canvas>();
    canvas->renderMode = host::ui::Canvas::RenderMode::WorldSpace;
    auto* rect = host::ui::RectTransform::Of(hand_.get());
    rect->SetSizeDelta({10, 10});
    rect->SetPivot({0.5f, 0});
    Ui::Panel(hand_.get(), "Ripple", Placement::At({0.5f, 0}, {70, 34}), Ripple)
        .Ellipse()
        .PassThrough();
    auto lean = Ui::Element(hand_.get(), "Hand", Placement::At({0.5f, 0}, {10, 10}));
    lean->transform()->SetLocalEulerAngles({0, 0, 20});
    const HandLayers layers{Ui::Element(lean, "Outlines", Placement::Fill()).object(),
                            Ui::Element(lean, "Faces", Placement::Fill()).object()};
    // Canvas units from the fingertip, y up: the finger points down at the roll.
    Piece(layers, "Cuff", {64, 24}, {22, 146}, 0);
    Piece(layers, "Palm", {72, 70}, {20, 100}, 0);
    Piece(layers, "Thumb", {24, 50}, {-20, 96}, 35);
    Piece(layers, "Knuckle1", {24, 30}, {22, 66}, 0, true);
    Piece(layers, "Knuckle2", {24, 30}, {42, 70}, 0, true);
    Piece(layers, "Finger", {26, 78}, {0, 39}, 0);
}

void TapHints::PoseHand() {
    if (!HandShown() || !handTarget_) return;
    const float t = float(engine().Time().time - handShownAt_);
    const float phase = std::fmod(t, HandBobPeriod) / HandBobPeriod;
    // Down to the roll, a short press, then up again.
    const float lift = 0.5f - 0.5f * std::cos(2 * host::Pi * phase);
    // Facing the camera, so the hand reads as drawn however steeply the board is seen.
    host::Quat facing = host::Quat::Identity();
    if (const host::Camera* camera = host::Camera::main()) facing = camera->transform()->rotation();
    hand_->transform()->SetRotation(facing);
    hand_->transform()->SetPosition(handTarget_->transform()->position() + HandOffset +
                                    facing * Vec3{0, HandBob * lift, 0});
    if (host::Transform* ripple = hand_->transform()->Find("Ripple")) {
        const float grow = 0.6f + 0.8f * (1 - lift);
        ripple->SetLocalScale({grow, grow, 1});
        if (auto* image = ripple->gameObject()->GetComponent<host::ui::Image>())
            image->color = Color(Ripple.r, Ripple.g, Ripple.b, Ripple.a * (1 - lift));
    }
}

} // namespace tangle
