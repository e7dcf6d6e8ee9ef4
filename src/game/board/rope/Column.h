// Column: a queue column's object. Its holders stand in slots along +z; each MoveDown steps the
// whole column a little towards the containers (−z) as its front holder pays out.
#pragma once

#include "host/Math.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class Column : public host::ComponentOf<Column> {
  public:
    static constexpr float MoveDuration = 0.4f;

    host::Vec3 basePos;
    int steps = 0;
    float moveDownZVal = 0.36f;

    void Start() override;
    void MoveDown();
};

} // namespace tangle
