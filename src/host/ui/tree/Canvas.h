// Canvas: the root of an interface layer. A screen-space overlay canvas at the root of the
// hierarchy is fitted to the screen every frame: its object sits at the screen's centre with
// the canvas scale as its scale, so its world space is screen pixels (origin bottom-left, y up)
// and its rectangle is the screen size divided by the scale (see CanvasScaler). A world-space
// canvas keeps its own Transform and size and is seen through the main camera.
//
// Layers are drawn and hit in order of sortingOrder (a nested canvas takes part in that order
// only with overrideSorting), then in order of creation; inside a layer, later siblings are on
// top of earlier ones.
#pragma once

#include "host/objects/Component.h"

namespace host::ui {

class RectTransform;

class Canvas : public ComponentOf<Canvas> {
  public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;

    // Units to pixels for a screen-space layer (1 for a world-space one).
    float scaleFactor() const;
    bool isRootCanvas() const;
    // The outermost canvas this one belongs to.
    Canvas* rootCanvas() const;
    // A canvas that is sorted on its own: a root canvas, or a nested one with overrideSorting.
    bool SortsOnItsOwn() const { return isRootCanvas() || overrideSorting; }
    // The order used for this canvas's layer.
    int EffectiveSortingOrder() const;
    // Order of creation, breaking ties between equal sorting orders.
    unsigned long long creationOrder() const { return creationOrder_; }

    RectTransform* rectTransform() const;
    // Fits a root screen-space canvas to the current screen size (the layout pass calls it).
    void FitToScreen();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    float scale_ = 1;
    unsigned long long creationOrder_ = 0;
};

} // namespace host::ui
