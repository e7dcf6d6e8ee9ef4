#include "app/ToastPresenter.h"

#include "game/audio/Toast.h"

namespace tangle {

void ToastPresenter::Awake() {
    // Only the shared toast presents; a second one removes itself.
    if (toast && Toast::Instance(engine()) == toast.get())
        Bus::TopLayerView::RegisterPresenter(this);
}

void ToastPresenter::OnDestroy() {
    Bus::TopLayerView::UnregisterPresenter(this);
}

void ToastPresenter::ShowToast(const std::string& message) {
    if (toast) toast->ShowToast(message);
}

} // namespace tangle
