// BoardFeedback: the board's sounds and vibrations, in one place. Sounds go through the shared
// audio manager when one exists (a board without one stays silent); vibrations go to the device.
#pragma once

#include <string>

namespace host {
class Engine;
}

namespace tangle {

void PlayBoardSound(const std::string& clipName);
void VibrateDevice(host::Engine& engine, int milliseconds);

} // namespace tangle
