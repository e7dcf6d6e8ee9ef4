/*
 * Checks bounds on a line's points and works out from the engine's clock whether a burst is still
 * playing. An index out of range is logged when writing but quietly gives a default point when
 * reading.
 */
#include "host/render/Render.h"

#include "host/Log.h"
#include "host/engine/Engine.h"

namespace host {

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer: position index " + std::to_string(index) + " is outside 0.." +
                   std::to_string(positionCount() - 1));
        return;
    }
    points[size_t(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return points[size_t(index)];
}

void ParticleBurst::Play() {
    playCount += 1;
    lastPlayTime = engine().Time().time;
    stopped_ = false;
}

bool ParticleBurst::isPlaying() const {
    // Started at 10 with a lifetime of 2, a burst is over at exactly 12.
    return !stopped_ && playCount > 0 && engine().Time().time - lastPlayTime < lifetime;
}

} // namespace host
