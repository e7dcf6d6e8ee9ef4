#include "bus/views/TopLayerView.h"

#include "bus/text/ConfigCtrl.h"
#include "bus/views/RuntimeToastOverlay.h"
#include "host/Log.h"

namespace Bus {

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
    if (dynamic_cast<IFloatingTextPresenter*>(presenter)) presenter_ = presenter;
}

void TopLayerView::UnregisterPresenter(host::Component* presenter) {
    if (presenter_.get() == presenter) presenter_.Reset();
}

IFloatingTextPresenter* TopLayerView::Presenter() {
    return dynamic_cast<IFloatingTextPresenter*>(presenter_.get());
}

} // namespace Bus
