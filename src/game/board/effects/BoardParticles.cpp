#include "game/board/effects/BoardParticles.h"

#include "host/objects/GameObject.h"
#include "host/render/Render.h"

namespace tangle {

namespace {

// How one kind of burst looks, field by field as the burst has them.
struct BurstLook {
    host::Color color, secondColor;
    int count;
    float lifetime, spread, rise, gravity, size;
    bool spin;
};

// Heavy shards that spin and fall: ice breaks, it does not sparkle.
constexpr BurstLook IceBreak{
    {0.72f, 0.9f, 1.f}, {1.f, 1.f, 1.f, 0.9f}, 18, 0.55f, 1.1f, 2.2f, 7.f, 0.1f, true};
// Light sparks that rise and hang: the lock is gone.
constexpr BurstLook Unlock{
    {1.f, 0.82f, 0.22f}, {1.f, 0.98f, 0.8f}, 26, 0.7f, 1.f, 1.8f, 0.6f, 0.1f, false};
// A wide burst that leaves the container in every direction; tinted by the roll it clears.
constexpr BurstLook RollClear{
    host::Color::White(), host::Color::White(), 36, 0.7f, 1.9f, 2.4f, 5.f, 0.14f, true};

void AddBurst(host::GameObject& root, const BurstLook& look) {
    auto* burst = root.AddComponent<host::ParticleBurst>();
    burst->color = look.color;
    burst->secondColor = look.secondColor;
    burst->count = look.count;
    burst->lifetime = look.lifetime;
    burst->spread = look.spread;
    burst->rise = look.rise;
    burst->gravity = look.gravity;
    burst->size = look.size;
    burst->spin = look.spin;
}

} // namespace

void BuildIceBreakParticle(host::GameObject& root) {
    AddBurst(root, IceBreak);
}

void BuildUnlockParticle(host::GameObject& root) {
    AddBurst(root, Unlock);
}

void BuildRollClearParticle(host::GameObject& root) {
    AddBurst(root, RollClear);
}

void TintRollClearBurst(host::ParticleBurst& burst, host::Color rollColor) {
    burst.color = rollColor;
    burst.secondColor = host::Color::Lerp(rollColor, host::Color::White(), 0.55f);
}

} // namespace tangle
