// TopLayerView: the one way the online layer shows a short floating message. It uses the
// game's toast when one has registered as presenter, and otherwise the runtime toast overlay.
// A message always draws above the online views: its layer is raised above the shared view
// layer when it would sit under it (the game's toast under an adopted game canvas, the runtime
// toast under the sign-in screen).
#pragma once

#include <string>

#include "host/objects/Component.h"

namespace Bus {

// Implemented by the game's toast, which registers itself while it lives.
class IFloatingTextPresenter {
  public:
    virtual ~IFloatingTextPresenter() = default;
    virtual void ShowToast(const std::string& message) = 0;
};

class TopLayerView {
  public:
    static void FloatingText(const std::string& key);
    static void FloatingTextRaw(const std::string& message);
    // Raises the layer holding `message` above the shared view layer when it is not already.
    static void RaiseAboveViews(host::Component* message);

    // presenter must be a component implementing IFloatingTextPresenter.
    static void RegisterPresenter(host::Component* presenter);
    static void UnregisterPresenter(host::Component* presenter);
    // The current engine's presenter, or null.
    static IFloatingTextPresenter* Presenter();
};

} // namespace Bus
