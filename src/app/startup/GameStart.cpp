/*
 * Runs the start scene from the first loading step to entering the project. Awake makes the
 * adapter, Start prepares the project runtime with it and then runs BeginStartupFlow as a task.
 * That task goes straight in when the bootstrap is done or an offline choice still holds;
 * otherwise it deals with a server that failed to start, runs the online bootstrap, and on a stop
 * asks the player to retry or play offline. The offline choice is kept in StartupState, an engine
 * service, so it outlasts the scene.
 */
#include "app/startup/GameStart.h"

#include "app/startup/Connection.h"
#include "app/startup/TangleProjectStartupAdapter.h"
#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/loading/LoadingView.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "host/Log.h"
#include "host/engine/Engine.h"

namespace tangle::startup {

StartupState& StartupState::Of(host::Engine& engine) {
    return engine.Service<StartupState>();
}

bool StartupState::PlaysOffline(const Bus::GoogleSdkBootstrapFlow* flow) const {
    // An offline choice holds until the flow's account reset count moves on: chosen at count 2, it
    // stands while the count is 2 and lapses at 3. Without a flow there is no count to compare,
    // and the choice stands.
    return playingOffline && (!flow || flow->AccountResets() == offlineSinceResets);
}

void GameStart::Awake() {
    projectStartupAdapter = std::make_unique<TangleProjectStartupAdapter>();
}

void GameStart::Start() {
    projectStartupAdapter->InitializeProjectRuntime();
    StartTask(BeginStartupFlow());
}

void GameStart::UpdateLoading(float progress, const std::string& statusKey) {
    Bus::LoadingView::Report(progress, statusKey);
}

host::Task GameStart::AskRetryOrOffline(const char* messageKey, bool& offline) {
    enum class Choice { None, Retry, Offline } choice = Choice::None;
    Bus::LoadingView* view = Bus::LoadingView::OpenView();
    host::Log::Warning(std::string("GameStart: start-up stopped; offering retry or offline "
                                   "play. reason=") +
                       messageKey);
    // The buttons just set choice, which lives in this coroutine and stays valid while it waits
    // below; the work happens after the wait, in the task.
    view->ShowError(
        Bus::ConfigCtrl::GetStringByKey(messageKey), [&choice] { choice = Choice::Retry; }, {},
        [&choice] { choice = Choice::Offline; });
    co_await host::Wait::Until([&] { return choice != Choice::None; });
    offline = choice == Choice::Offline;
    if (offline) {
        StartupState& state = StartupState::Of(engine());
        state.playingOffline = true;
        if (auto* flow = Bus::GoogleSdkBootstrapFlow::Instance())
            state.offlineSinceResets = flow->AccountResets();
        host::Log::Info("GameStart: playing offline.");
    }
}

host::Task GameStart::BeginStartupFlow() {
    StartupState& state = StartupState::Of(engine());
    // Coming back to this scene after a finished start or a standing offline choice skips the
    // loading view and the sign-in.
    if (Bus::GoogleSdkRuntime::IsBootstrapCompleted() ||
        state.PlaysOffline(Bus::GoogleSdkBootstrapFlow::Instance())) {
        projectStartupAdapter->EnterProject();
        co_return;
    }
    // Reaching this point means an earlier offline choice has lapsed, so it must not keep the game
    // marked as offline during the new sign-in.
    state.playingOffline = false;
    Bus::LoadingView::OpenView();
    UpdateLoading(0.05f, "loading_status_initializing");
    co_await host::Wait::NextFrame();

    UpdateLoading(0.16f, "loading_status_preparing_login");
    // The program's own server did not start: the player hears of it and chooses, as when a
    // server does not answer.
    bool offline = false;
    // RestartServer clears the failed flag when it succeeds, which ends the loop; if it fails
    // again the flag stays and the player is asked once more.
    while (ServerLauncher::Of(engine()).failed && !offline) {
        co_await AskRetryOrOffline(Bus::CustomLanguageKey::LoadingServerUnreachable, offline);
        if (!offline) RestartServer(engine());
    }
    if (offline) {
        UpdateLoading(1.0f, "loading_status_entering_game");
        co_await host::Wait::NextFrame();
        Bus::LoadingView::CloseView();
        projectStartupAdapter->EnterProject();
        co_return;
    }
    bool bootstrapDone = false;
    host::Ref<GameStart> self(this);
    Bus::GoogleSdkBootstrapFlow& flow = Bus::GoogleSdkBootstrapFlow::EnsureInstance();
    host::Ref<Bus::GoogleSdkBootstrapFlow> flowRef(&flow);
    // The callback writes to a local of this coroutine, so it tests self before touching it.
    flow.BeginBootstrap([self, &bootstrapDone] {
        if (!self) return; // the start scene went away; the next one asks again
        self->projectStartupAdapter->OnOnlineBootstrapCompleted();
        bootstrapDone = true;
    });
    while (true) {
        if (!bootstrapDone)
            co_await host::Wait::Until(
                [&] { return bootstrapDone || !flowRef || !flowRef->IsBootstrapRunning(); });
        // The wait also ends when the flow object is gone. There is then nothing to retry, so the
        // loop ends as it does after a completed bootstrap.
        if (bootstrapDone || !flowRef) break;
        // Stopped without completing: say why and let the player choose.
        const char* message = flowRef->ServerUnreachable()
                                  ? Bus::CustomLanguageKey::LoadingServerUnreachable
                                  : Bus::CustomLanguageKey::LoadingErrorMessage;
        co_await AskRetryOrOffline(message, offline);
        if (offline) break;
        UpdateLoading(0.16f, "loading_status_preparing_login");
        if (flowRef) flowRef->BeginBootstrap({});
    }
    // The frame between this report and closing the view gives the full bar a chance to be drawn.
    UpdateLoading(1.0f, "loading_status_entering_game");
    co_await host::Wait::NextFrame();
    Bus::LoadingView::CloseView();
    projectStartupAdapter->EnterProject();
}

} // namespace tangle::startup
