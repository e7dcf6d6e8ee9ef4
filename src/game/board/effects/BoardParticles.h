// BoardParticles: how the board's bursts look — ice shards flying off a thawing roll, gold
// sparks where a lock opens, and the burst in a full roll's own colour where it clears. The
// templates build them; a cleared roll's burst takes the roll's colour when it plays.
#pragma once

#include "host/Math.h"

namespace host {
class GameObject;
class ParticleBurst;
} // namespace host

namespace tangle {

void BuildIceBreakParticle(host::GameObject& root);
void BuildUnlockParticle(host::GameObject& root);
void BuildRollClearParticle(host::GameObject& root);

// Gives a clear burst the colour of the roll that filled up, with a lighter second colour.
void TintRollClearBurst(host::ParticleBurst& burst, host::Color rollColor);

} // namespace tangle
