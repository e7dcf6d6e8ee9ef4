/*
 * Fits the canvases before laying out below the root, so layout starts from current canvas sizes.
 */
#include "host/ui/layout/LayoutRebuilder.h"

#include "host/ui/UiSystem.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    UiSystem& ui = UiSystem::Of(root->engine());
    ui.FitCanvases();
    ui.RunLayout(root);
}

} // namespace host::ui
