#include "game/board/effects/BoardParticles.h"

#include "host/objects/GameObject.h"
#include "host/render/Render.h"

namespace tangle {

namespace {

constexpr host::Color IceShard{0.72f, 0.9f, 1.f};
constexpr host::Color IceGlint{1.f, 1.f, 1.f, 0.9f};
constexpr host::Color Gold{0.98f, 0.78f, 0.2f};
constexpr host::Color Spark{1.f, 0.97f, 0.75f};

host::ParticleBurst& AddBurst(host::GameObject& root, int count, float lifetime) {
    auto* burst = root.AddComponent<host::ParticleBurst>();
    burst->count = count;
    burst->lifetime = lifetime;
    return *burst;
}

} // namespace

// Heavy shards that spin and fall: ice breaks, it does not sparkle.
void BuildIceBreakParticle(host::GameObject& root) {
    host::ParticleBurst& burst = AddBurst(root, 18, 0.55f);
    burst.color = IceShard;
    burst.secondColor = IceGlint;
    burst.spread = 1.1f;
    burst.rise = 2.2f;
    burst.gravity = 7.f;
    burst.size = 0.1f;
    burst.spin = true;
}

// Light sparks that rise and hang: the lock is gone.
void BuildUnlockParticle(host::GameObject& root) {
    host::ParticleBurst& burst = AddBurst(root, 20, 0.6f);
    burst.color = Gold;
    burst.secondColor = Spark;
    burst.spread = 0.9f;
    burst.rise = 1.6f;
    burst.gravity = 0.6f;
    burst.size = 0.07f;
}

// A wide burst that leaves the container in every direction.
void BuildRollClearParticle(host::GameObject& root) {
    host::ParticleBurst& burst = AddBurst(root, 36, 0.7f);
    burst.color = host::Color::White();
    burst.secondColor = host::Color::White();
    burst.spread = 1.9f;
    burst.rise = 2.4f;
    burst.gravity = 5.f;
    burst.size = 0.14f;
    burst.spin = true;
}

void TintRollClearBurst(host::ParticleBurst& burst, host::Color rollColor) {
    burst.color = rollColor;
    burst.secondColor = host::Color::Lerp(rollColor, host::Color::White(), 0.55f);
}

} // namespace tangle
