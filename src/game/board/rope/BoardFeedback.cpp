/*
 * Passes vibrations to the engine's device and sounds to a callback, which may be unset and is
 * then skipped.
 */
#include "game/board/rope/BoardFeedback.h"

#include "host/device/Device.h"

namespace tangle {

BoardFeedback::BoardFeedback(host::Engine& engine) : device_(host::Device::Of(engine)) {}

void BoardFeedback::PlaySound(const std::string& clipName) const {
    if (playSound) playSound(clipName);
}

void BoardFeedback::Vibrate(int milliseconds) const {
    device_.Vibrate(milliseconds);
}

} // namespace tangle
