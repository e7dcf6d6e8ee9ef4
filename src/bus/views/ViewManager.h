// ViewManager: loads the online layer's screens from templates onto one shared full-screen
// interface layer, and keeps that layer (found or made by the interface builder on demand,
// forgotten with its scene) and the interface event system in place.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/objects/GameObject.h"

namespace host::ui {
class Canvas;
}

namespace Bus {

class ViewManager {
  public:
    // The current engine's layer for the views, or null until one is needed.
    static host::ui::Canvas* OverlayCanvas();

    static host::GameObject* LoadViewObj(const std::string& resourcePath, int sortingOrder);
    static host::ui::Canvas* EnsureCanvas(int sortingOrder);
    static void CloseView(host::GameObject* viewObject);
    static void ClearInfo();

    // The views that ClearInfo removes (sign-in, gift code, loading, payment waiting) register
    // how to recognise themselves, so this shell needs to know none of their types.
    using ViewMatcher = std::function<bool(const host::GameObject&)>;
    static void RegisterClearedView(ViewMatcher matcher);
    // Registers, once, that ClearInfo removes the views that carry a View component.
    template <class View> static void RegisterClearedViewOf() {
        static const bool registered = (RegisterClearedView([](const host::GameObject& g) {
                                            return g.GetComponent<View>() != nullptr;
                                        }),
                                        true);
        (void)registered;
    }

  private:
    static std::vector<ViewMatcher>& ClearedViews();
};

} // namespace Bus
