/*
 * Builds a fixed set of strips once, then places each one directly from the elapsed time. Build
 * draws every strip's random values up front; OnEnable starts the clock and Update calls Pose
 * until the duration is over, when the object deactivates itself. Since Pose keeps no running
 * state, a slow frame does not change the paths.
 */
#include "app/effects/Confetti.h"

#include <cmath>

#include "host/engine/Engine.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"

namespace tangle {

namespace {

using host::Color;
using host::Vec2;
using host::ui::Placement;
using host::ui::Ui;

constexpr Color Colours[] = {
    {1.f, 0.84f, 0.3f}, {0.95f, 0.33f, 0.42f}, {0.3f, 0.78f, 0.45f}, {0.3f, 0.6f, 1.f},
    {1.f, 0.62f, 0.2f}, {0.75f, 0.45f, 0.95f}, {0.98f, 0.98f, 1.f},
};
constexpr unsigned Seed = 20261;
constexpr float FadeFrom = 0.75f; // of the duration: strips fade over the rest
// Reference canvas: the corners the strips leave from, relative to the centre.
constexpr Vec2 HalfScreen{540, 960};

// A linear congruential generator relying on unsigned wrap-around. The low 8 bits are dropped
// because they repeat soonest; Next gives 0 to 0.9999.
struct Random {
    unsigned state;
    float Next() {
        state = state * 1103515245u + 12345u;
        return float((state >> 8) % 10000) / 10000.f;
    }
    float Between(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

} // namespace

Confetti& Confetti::Build(host::GameObject* parent) {
    auto layer = Ui::Element(parent, "Confetti", Placement::Fill());
    host::GameObject* object = layer.object();
    auto* confetti = object->AddComponent<Confetti>();
    Random random{Seed};
    confetti->strips_.reserve(Strips);
    for (int i = 0; i < Strips; ++i) {
        const bool left = i % 2 == 0;
        Strip s;
        s.color = Colours[i % std::size(Colours)];
        // Braces evaluate left to right, so width is drawn before height. Adding or reordering
        // draws changes this strip and all later ones.
        const Vec2 size{random.Between(18, 30), random.Between(34, 52)};
        auto strip =
            Ui::Panel(object, "Strip", Placement::At({0.5f, 0.5f}, size), s.color).PassThrough();
        s.rect = strip->rectTransform();
        s.image = strip;
        // Even strips start at x -560 and odd ones at 560, both at y -672, and the velocity below
        // points inwards.
        s.origin = {left ? -HalfScreen.x - 20 : HalfScreen.x + 20, -HalfScreen.y * 0.7f};
        s.velocity = {(left ? 1.f : -1.f) * random.Between(200, 1300), random.Between(2000, 3400)};
        s.spin = random.Between(-540, 540);
        s.tumble = random.Between(6, 14);
        s.phase = random.Between(0, 6.28f);
        confetti->strips_.push_back(s);
    }
    return *confetti;
}

void Confetti::OnEnable() {
    if (played_) return;
    played_ = true;
    playing_ = true;
    start_ = engine().Time().unscaledTime;
    // Puts the strips at their corners at once instead of leaving them at the centre until the
    // first Update.
    Pose(0);
}

void Confetti::Update() {
    if (!playing_) return;
    const float t = float(engine().Time().unscaledTime - start_);
    if (t >= Duration) {
        playing_ = false;
        gameObject()->SetActive(false);
        return;
    }
    Pose(t);
}

void Confetti::Pose(float t) {
    const float k = t / Duration;
    // Full until k is 0.75, then linear to zero: at k = 0.9 it is 1 - 0.15 / 0.25 = 0.4.
    const float fade = k < FadeFrom ? 1.f : 1.f - (k - FadeFrom) / (1.f - FadeFrom);
    // Air slows the strips: they rise fast, then float down.
    const float drag = 1.6f;
    // Levels off at 1 / 1.6 = 0.625, so a sideways speed of 1000 carries a strip at most 625
    // units.
    const float flight = (1 - std::exp(-drag * t)) / drag;
    for (Strip& s : strips_) {
        Vec2 p{s.origin.x + s.velocity.x * flight,
               s.origin.y + s.velocity.y * flight - 0.5f * Gravity * t * t};
        // The sway grows with k, so it is zero at the start and strips leave exactly from their
        // origin.
        p.x += std::sin(s.phase + t * 3.f) * 30.f * k;
        s.rect->SetAnchoredPosition(p);
        // The phase is in radians and 57.3 turns it into degrees; spin is already degrees a
        // second.
        s.rect->transform()->SetLocalEulerAngles({0, 0, s.phase * 57.3f + s.spin * t});
        // Turning over: the strip narrows to an edge and widens again.
        const float face = std::cos(s.phase + s.tumble * t);
        s.rect->transform()->SetLocalScale({0.25f + 0.75f * std::abs(face), 1, 1});
        // Starts from the stored colour each time, so darkening and fading never add up over
        // frames.
        Color c = s.color;
        if (face < 0) c = Color::Lerp(c, Color(0, 0, 0, c.a), 0.25f); // the back is darker
        c.a *= fade;
        s.image->color = c;
    }
}

} // namespace tangle
