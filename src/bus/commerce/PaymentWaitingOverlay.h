// PaymentWaitingOverlay: while a purchase runs, a dimmed full-screen layer that swallows every
// touch, with a small dark panel showing one line of status. Built in code on a persistent
// object "PaymentWaitingOverlay" (its own canvas, sorting order 1000); Hide destroys it.
#pragma once

#include <string>

#include "host/objects/Component.h"

namespace host::ui {
class Text;
}

namespace Bus {

class PaymentWaitingOverlay : public host::ComponentOf<PaymentWaitingOverlay> {
  public:
    static constexpr const char* ObjectName = "PaymentWaitingOverlay";
    static constexpr int SortingOrder = 1000;
    static constexpr const char* DefaultMessage = "Processing purchase...";
    // Wide and tall enough for the longest message on two lines at its size (28).
    static constexpr float PanelWidth = 640;
    static constexpr float PanelHeight = 200;

    static PaymentWaitingOverlay* Instance();
    static void Show(const std::string& message);
    static void SetMessage(const std::string& message);
    static void Hide();
    // The text shown now ("" without an overlay).
    static std::string Message();
    static bool IsVisible();
    // The label the message is shown in (null without an overlay).
    static host::ui::Text* MessageLabel();

    void OnDestroy() override;

  private:
    static PaymentWaitingOverlay* EnsureOverlay();
    void Apply(const std::string& message);
    host::Ref<host::ui::Text> messageText;
};

} // namespace Bus
