#include "bus/views/TopLayerView.h"

#include "bus/text/ConfigCtrl.h"
#include "bus/views/RuntimeToastOverlay.h"
#include "host/Log.h"
#include "host/engine/InstanceSlot.h"

namespace Bus {

namespace {
// Each engine's game toast presents that engine's messages.
using PresenterSlot = host::InstanceSlot<host::Component, TopLayerView>;
} // namespace

void TopLayerView::FloatingText(const std::string& key) {
    FloatingTextRaw(ConfigCtrl::GetStringByKey(key));
}

void TopLayerView::FloatingTextRaw(const std::string& message) {
    if (message.empty()) return;
    if (IFloatingTextPresenter* presenter = Presenter()) {
        presenter->ShowToast(message);
        return;
    }
    RuntimeToastOverlay::Show(message);
    host::Log::Info(message);
}

void TopLayerView::RegisterPresenter(host::Component* presenter) {
    if (dynamic_cast<IFloatingTextPresenter*>(presenter))
        PresenterSlot::Set(presenter->engine(), presenter);
}

void TopLayerView::UnregisterPresenter(host::Component* presenter) {
    if (presenter) PresenterSlot::Release(presenter->engine(), presenter);
}

IFloatingTextPresenter* TopLayerView::Presenter() {
    return dynamic_cast<IFloatingTextPresenter*>(PresenterSlot::Current());
}

} // namespace Bus
