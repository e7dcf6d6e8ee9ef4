// RollParts: the visible parts of a roll (its direct children) as they stood when captured,
// so an effect can move or grow them for a moment and put each back exactly. The roll itself
// is never moved: its jump, punch and spin own its transform. A part that has left the roll
// meanwhile (a key flying off) is left alone.
#pragma once

#include <vector>

#include "host/Math.h"
#include "host/objects/GameObject.h"

namespace host {
class Transform;
}

namespace tangle {

class RollParts {
  public:
    void Capture(host::Transform& roll);
    // Every part shifted by `offset` from where it stood, in the roll's frame.
    void Shift(host::Vec3 offset) const;
    // Every part grown by `factor` about the roll's origin.
    void Grow(float factor) const;
    // Every part back where it stood; forgets them.
    void Restore();
    bool Empty() const { return parts_.empty(); }

  private:
    struct Part {
        host::Ref<host::GameObject> object;
        host::Transform* parent = nullptr;
        host::Vec3 position, scale;
    };
    template <class F> void ForEach(F f) const;
    std::vector<Part> parts_;
};

} // namespace tangle
