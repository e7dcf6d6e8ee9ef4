// ToastPresenter: shows the online layer's floating texts on the game's toast. It sits on the
// toast's object and is the presenter of its engine while the toast lives.
#pragma once

#include <string>

#include "bus/views/TopLayerView.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class Toast;

class ToastPresenter : public host::ComponentOf<ToastPresenter>,
                       public Bus::IFloatingTextPresenter {
  public:
    host::Ref<Toast> toast;

    void Awake() override;
    void OnDestroy() override;

    void ShowToast(const std::string& message) override;
};

} // namespace tangle
