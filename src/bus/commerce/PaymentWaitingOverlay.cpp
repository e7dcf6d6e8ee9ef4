/*
 * Keeps at most one waiting layer in an instance slot and builds it on first need. Show and
 * SetMessage go through EnsureOverlay, which creates the layer inactive; Show then makes it
 * visible. Hide destroys the layer instead of switching it off, so the next Show builds a new one.
 * The queries look at the slot and create nothing.
 */
#include "bus/commerce/PaymentWaitingOverlay.h"

#include "bus/text/ConfigCtrl.h"
#include "bus/views/UIBlock.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/ui/builder/Ui.h"

namespace Bus {

namespace {
using OverlaySlot = host::InstanceSlot<PaymentWaitingOverlay>;
using host::ui::Placement;
using host::ui::Ui;
} // namespace

PaymentWaitingOverlay* PaymentWaitingOverlay::Instance() {
    return OverlaySlot::Current();
}

PaymentWaitingOverlay* PaymentWaitingOverlay::EnsureOverlay() {
    if (PaymentWaitingOverlay* existing = Instance()) return existing;
    host::Engine& engine = host::Engine::Current();
    auto canvas = Ui::Canvas(ObjectName, SortingOrder);
    host::GameObject* root = canvas->gameObject();
    engine.DontDestroyOnLoad(root);
    auto* overlay = root->AddComponent<PaymentWaitingOverlay>();
    // Registered right after creation, so that later calls to Instance find this overlay instead
    // of building a second one.
    OverlaySlot::Set(engine, overlay);
    auto blocker = Ui::Element(root, "Blocker", Placement::Fill());
    blocker->gameObject()->AddComponent<UIBlock>();
    Ui::Panel(root, "Dimmer", Placement::Fill(), host::Color{0, 0, 0, 0.35f});
    auto panel = Ui::Panel(root, "Panel", Placement::At({0.5f, 0.5f}, {PanelWidth, PanelHeight}),
                           host::Color{20 / 255.f, 30 / 255.f, 45 / 255.f, 235 / 255.f});
    // The label takes 80 percent of the panel's width and 60 of its height, 512 by 120 on a 640 by
    // 200 panel.
    auto text = Ui::Label(panel->gameObject(), "Message",
                          Placement::Stretch({0.1f, 0.2f}, {0.9f, 0.8f}), "", 28);
    overlay->messageText = text.get();
    overlay->Apply("");
    root->SetActive(false);
    host::Log::Info("PaymentWaitingOverlay: runtime overlay created.");
    return overlay;
}

void PaymentWaitingOverlay::Apply(const std::string& message) {
    if (!messageText) return;
    std::string text = message;
    // An empty message asks the text table. A missing key can come back as the key itself, which
    // also leads to DefaultMessage.
    if (text.empty()) {
        std::string table = ConfigCtrl::GetStringByKey("payment_processing");
        text = table.empty() || table == "payment_processing" ? DefaultMessage : table;
    }
    messageText->text = text;
}

void PaymentWaitingOverlay::Show(const std::string& message) {
    PaymentWaitingOverlay* overlay = EnsureOverlay();
    if (!overlay) {
        host::Log::Warning("PaymentWaitingOverlay: show skipped because runtime overlay instance "
                           "could not be created.");
        return;
    }
    overlay->Apply(message);
    overlay->gameObject()->SetActive(true);
    host::Log::Info("PaymentWaitingOverlay: shown.");
}

// Can create the overlay but does not activate it: before Show, the text changes out of sight.
void PaymentWaitingOverlay::SetMessage(const std::string& message) {
    if (PaymentWaitingOverlay* overlay = EnsureOverlay()) overlay->Apply(message);
}

void PaymentWaitingOverlay::Hide() {
    PaymentWaitingOverlay* overlay = Instance();
    if (!overlay) return;
    host::Engine& engine = overlay->engine();
    // Released before Destroy, so that Instance no longer returns an overlay that is on its way
    // out.
    OverlaySlot::Release(engine, overlay);
    engine.Destroy(overlay->gameObject());
    host::Log::Info("PaymentWaitingOverlay: hidden.");
}

std::string PaymentWaitingOverlay::Message() {
    PaymentWaitingOverlay* overlay = Instance();
    return overlay && overlay->messageText ? overlay->messageText->text : "";
}

host::ui::Text* PaymentWaitingOverlay::MessageLabel() {
    PaymentWaitingOverlay* overlay = Instance();
    return overlay ? overlay->messageText.get() : nullptr;
}

bool PaymentWaitingOverlay::IsVisible() {
    PaymentWaitingOverlay* overlay = Instance();
    return overlay && overlay->gameObject()->activeSelf();
}

// Frees the slot when the object is destroyed by some other way than Hide.
void PaymentWaitingOverlay::OnDestroy() {
    OverlaySlot::Release(engine(), this);
}

} // namespace Bus
