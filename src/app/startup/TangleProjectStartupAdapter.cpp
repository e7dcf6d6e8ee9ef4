/*
 * Each step acts on the current engine or on static view and runtime calls, and the adapter keeps
 * no state of its own.
 */
#include "app/startup/TangleProjectStartupAdapter.h"

#include "app/Scenes.h"
#include "app/giftcode/GiftCodeView.h"
#include "bus/commerce/PaymentWaitingOverlay.h"
#include "bus/loading/LoadingView.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/views/ViewManager.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"

namespace tangle::startup {

void TangleProjectStartupAdapter::InitializeProjectRuntime() {
    host::Device::Current().runInBackground = true;
    Bus::ViewManager::ClearInfo();
    Bus::LoadingView::CloseView();
    GiftCodeView::CloseView();
    Bus::PaymentWaitingOverlay::Hide();
}

void TangleProjectStartupAdapter::OnOnlineBootstrapCompleted() {
    // No result is looked at here, so entering the game does not depend on how the save goes.
    Bus::GoogleSdkRuntime::SaveCloudSaveNow("bootstrap_completed");
}

void TangleProjectStartupAdapter::EnterProject() {
    // Needs a current engine at the time of the call.
    host::Engine::Current().LoadScene(GameplaySceneName);
}

} // namespace tangle::startup
