/*
 * Forwards clip names to the audio manager, if there is one, and vibration lengths in milliseconds
 * to the engine's device.
 */
#include "game/board/rope/BoardFeedback.h"

#include "game/audio/AudioManager.h"
#include "host/device/Device.h"

namespace tangle {

void PlayBoardSound(const std::string& clipName) {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play(clipName);
}

void VibrateDevice(host::Engine& engine, int milliseconds) {
    host::Device::Of(engine).Vibrate(milliseconds);
}

} // namespace tangle
