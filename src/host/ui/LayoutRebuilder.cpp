/*
 * Runs layout from one root immediately, fitting the canvases of its UI system first; a null root
 * does nothing.
 */
#include "host/ui/LayoutRebuilder.h"

#include "host/Engine.h"
#include "host/ui/RectTransform.h"
#include "host/ui/UiSystem.h"

namespace host::ui {

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    UiSystem& ui = UiSystem::Of(root->engine());
    ui.FitCanvases();
    ui.RunLayout(root);
}

} // namespace host::ui
