// CanvasGroup: opacity and input switches for a whole subtree. alpha multiplies down the tree
// (groups nest); interactable false makes every Selectable below non-interactable;
// blocksRaycasts false makes every graphic below transparent to the pointer. A group with
// ignoreParentGroups starts the chain afresh.
#pragma once

#include "host/objects/Component.h"

namespace host::ui {

class CanvasGroup : public ComponentOf<CanvasGroup> {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined effect of every enabled group at or above an object.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect Combined(const GameObject* object);
};

} // namespace host::ui
