/*
 * Gives board code short calls for feedback: a sound by clip name and a vibration in milliseconds.
 */
#include "game/board/BoardFeedback.h"

#include "game/audio/AudioManager.h"
#include "host/Device.h"

namespace tangle {

void PlayBoardSound(const std::string& clipName) {
    if (AudioManager::Instance) AudioManager::Instance->Play(clipName);
}

void VibrateDevice(int milliseconds) {
    host::Device::Current().Vibrate(milliseconds);
}

} // namespace tangle
