// QueueRuntimeItem: one spawned knot holder as the queue sees it — its colour, its column and
// its slot in that column (0 = front). The level builder keeps these in front-to-back order.
#pragma once

#include <vector>

#include "host/objects/GameObject.h"

namespace tangle {

class KnotsHolder;

class QueueRuntimeItem {
  public:
    host::Ref<KnotsHolder> holder;
    int colorId = 0;
    host::Ref<host::GameObject> columnTransform;
    bool isHidden = false;
    int indexInColumn = 0;
};

// Items handed out by the builder stay valid for the builder's life, even after they leave
// the queue, so a tool that holds some across frames never reads freed memory.
using QueueItems = std::vector<QueueRuntimeItem*>;

} // namespace tangle
