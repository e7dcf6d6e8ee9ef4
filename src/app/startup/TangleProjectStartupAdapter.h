// TangleProjectStartupAdapter: Tangle's start-up decisions. At start it keeps the game running
// in the background and closes what an earlier run of the start scene left open (the online
// views register with ViewManager::ClearInfo: loading, sign-in, and the gift-code view and
// payment overlay when they exist); when the bootstrap completes it asks for a cloud save now;
// it enters the game by loading "Gameplay".
#pragma once

#include "bus/bootstrap/IProjectStartupAdapter.h"

namespace tangle::startup {

class TangleProjectStartupAdapter final : public Bus::IProjectStartupAdapter {
  public:
    void InitializeProjectRuntime() override;
    void OnOnlineBootstrapCompleted() override;
    void EnterProject() override;
};

} // namespace tangle::startup
