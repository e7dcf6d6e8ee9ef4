// BoardFeedback: the board's sounds and vibrations, in one place. Vibrations go to the device;
// sounds go to the player the screen hands in (a board without one stays silent).
#pragma once

#include <functional>
#include <string>

#include "host/engine/EngineFwd.h"

namespace host {
class Device;
} // namespace host

namespace tangle {

class BoardFeedback {
  public:
    explicit BoardFeedback(host::Engine& engine);

    // Plays a clip by name; set by the screen that builds the board.
    std::function<void(const std::string& clipName)> playSound;

    void PlaySound(const std::string& clipName) const;
    void Vibrate(int milliseconds) const;

  private:
    host::Device& device_;
};

} // namespace tangle
