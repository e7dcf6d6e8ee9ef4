// Confetti: a celebration over a panel — paper strips shot from the two bottom corners that
// tumble, fall and fade. It plays once, the first time its element becomes active, and every
// strip's path follows from a fixed seed, so each win looks the same and pictures stay stable.
#pragma once

#include <vector>

#include "host/Math.h"
#include "host/objects/Component.h"

namespace host::ui {
class Image;
class RectTransform;
} // namespace host::ui

namespace tangle {

class Confetti : public host::ComponentOf<Confetti> {
  public:
    static constexpr int Strips = 70;
    static constexpr float Duration = 2.6f; // seconds from the shot to the last strip gone
    static constexpr float Gravity = 700;   // canvas units a second squared

    // Builds the strips, hidden, in a full-size element under `parent`.
    static Confetti& Build(host::GameObject* parent);

    void OnEnable() override;
    void Update() override;
    bool Playing() const { return playing_; }

  private:
    struct Strip {
        host::ui::RectTransform* rect = nullptr;
        host::ui::Image* image = nullptr;
        host::Vec2 origin, velocity;
        float spin = 0, tumble = 0, phase = 0;
        host::Color color;
    };
    void Pose(float t);

    std::vector<Strip> strips_;
    double start_ = 0;
    bool played_ = false;
    bool playing_ = false;
};

} // namespace tangle
