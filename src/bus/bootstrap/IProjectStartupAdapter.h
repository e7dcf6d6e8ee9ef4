// IProjectStartupAdapter: the game's decisions at start-up, kept out of the online layer:
// what to reset when the start scene opens, what to do when the bootstrap has completed, and
// how to enter the game.
#pragma once

namespace Bus {

class IProjectStartupAdapter {
  public:
    virtual ~IProjectStartupAdapter() = default;
    virtual void InitializeProjectRuntime() = 0;
    virtual void OnOnlineBootstrapCompleted() = 0;
    virtual void EnterProject() = 0;
};

} // namespace Bus
