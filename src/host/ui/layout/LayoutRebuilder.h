// LayoutRebuilder: runs the layout pass at once instead of waiting for the frame's Layout
// phase, for code that needs sizes right after building or changing a tree.
#pragma once

namespace host::ui {

class RectTransform;

class LayoutRebuilder {
  public:
    // Fits the canvases to the screen and lays out every controller at or below `root`.
    static void ForceRebuildLayoutImmediate(RectTransform* root);
};

} // namespace host::ui
