/*
 * Runs the application's start without a person at the screen and records how it went.
 * PrepareOnlineEngine sets up storage, the online layer and the scenes, and must come before a
 * run. StartupRun listens to the loading steps, steps the engine frame by frame and lets Act
 * answer whatever screen is waiting, following the given policy. The loop ends when the gameplay
 * level is built or the time is up, and the outcome is collected in both cases.
 */
#include "app/sim/StartupRun.h"

#include <chrono>
#include <cmath>
#include <ostream>
#include <thread>

#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "app/startup/AccountChooser.h"
#include "app/startup/GameStart.h"
#include "app/startup/OnlineStartup.h"
#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/loading/LoadingView.h"
#include "bus/login/LoginGateway.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "host/engine/Engine.h"
#include "host/objects/UserData.h"
#include "host/ui/text/Text.h"
#include "wire/Record.h"

namespace tangle::sim {

namespace {

constexpr float FrameSeconds = 1.f / 60.f;

// The view may have no error text object; the event is then noted with an empty message.
std::string ErrorText(const Bus::LoadingView& view) {
    return view.errorText ? view.errorText->text : "";
}

} // namespace

bool PrepareOnlineEngine(host::Engine& engine, const std::filesystem::path& data,
                         const std::filesystem::path& clientSettings, std::string* error,
                         std::optional<shop::StoreAnswer> storeAnswer,
                         const std::filesystem::path& accountsHome) {
    // Storage comes first, and a failure returns with the error filled in by that call and neither
    // the online layer nor the scenes set up.
    if (!host::UseUserStorage(engine, data, error)) return false;
    // Accounts can live outside the data folder, so two data folders sharing one accounts home see
    // the same accounts, like two devices of the same players.
    const std::filesystem::path accounts = accountsHome.empty() ? data : accountsHome;
    startup::ConfigureOnlineStartup(
        engine, {clientSettings, accounts / startup::LocalAccountsFileName, storeAnswer});
    RegisterScenes(engine);
    return true;
}

std::string StartupOutcome::ToJson() const {
    Bus::Json j = {{"scene", scene},
                   {"signed_in", signedIn},
                   {"playing_offline", playingOffline},
                   {"user_id", userId},
                   {"display_name", displayName},
                   {"reached_game", reachedGame},
                   {"steps", steps.size()},
                   {"frames", frames}};
    return j.dump();
}

StartupRun::StartupRun(host::Engine& engine, std::ostream* lines) : engine_(engine), lines_(lines) {
    // The listener captures this, so the object must stay at its address while registered; the
    // destructor removes it. The engine must outlive this object for that removal.
    stepListener_ = Bus::LoadingView::AddStepListener(
        engine_, [this](float progress, const std::string& status) {
            outcome_.steps.push_back({progress, status});
            // Only the printed value is rounded, to three decimals: 0.33333 prints as 0.333, while
            // the outcome keeps the exact one. std::endl flushes each line so a reader follows the
            // start as it happens.
            if (lines_)
                *lines_ << Bus::Json{{"progress", std::round(progress * 1000) / 1000},
                                     {"status", status}}
                               .dump()
                        << std::endl;
        });
}

StartupRun::~StartupRun() {
    Bus::LoadingView::RemoveStepListener(engine_, stepListener_);
}

void StartupRun::Note(const std::string& event) {
    outcome_.events.push_back(event);
    if (lines_) *lines_ << Bus::Json{{"event", event}}.dump() << std::endl;
}

// Handles at most one screen per call, in fixed order: account chooser, sign-in screen, loading
// error. The chooser comes first because it can be open while the sign-in screen is still visible.
void StartupRun::Act(const StartupPolicy& policy, int& cancelsLeft) {
    if (startup::AccountChooser* chooser = startup::AccountChooser::Find(engine_);
        chooser && chooser->IsOpen()) {
        Note("account_chooser");
        // With cancelChooser at 2, the first two openings are cancelled and the third gets an
        // account: the named one, else the first listed, else "Player".
        if (cancelsLeft > 0) {
            --cancelsLeft;
            Note("chooser_cancelled");
            chooser->Cancel();
        } else if (policy.account) {
            chooser->PickName(*policy.account);
        } else if (!chooser->Accounts().empty()) {
            chooser->Pick(0);
        } else {
            chooser->PickName("Player");
        }
        return;
    }
    if (Bus::LoginGateway* gateway = Bus::LoginGateway::Instance();
        gateway && gateway->IsVisible() && !gateway->IsBusy()) {
        Note("sign_in_screen");
        // The agreement is accepted before sign-in is pressed. The check for an earlier acceptance
        // matters because OnToggleAgreement is a toggle and could undo it.
        if (gateway->HasLegalDocument() && !gateway->AgreementAccepted()) {
            gateway->OnClickTerms();
            if (gateway->IsLegalPopupOpen()) Note("legal_popup");
            gateway->CloseLegalPopup();
            gateway->OnToggleAgreement();
            Note("agreement_accepted");
        }
        Note("sign_in_pressed");
        gateway->OnClickSignIn();
        return;
    }
    if (Bus::LoadingView* view = Bus::LoadingView::Instance(); view && view->IsErrorShown()) {
        Note("error:" + ErrorText(*view));
        // retryOnError may be empty, which means no retry. It is asked anew at each error, so a
        // policy can allow a few retries and then fall back to offline play.
        if (policy.retryOnError && policy.retryOnError()) {
            Note("retry");
            view->OnRetryClicked();
        } else {
            Note("play_offline");
            view->OnPlayOfflineClicked();
        }
    }
}

StartupOutcome StartupRun::Run(const StartupPolicy& policy) {
    // Clears the steps and events too, so a second Run reports only its own.
    outcome_ = {};
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(policy.maxWallSeconds);
    int cancelsLeft = policy.cancelChooser;
    if (policy.launch) LaunchApplication(engine_);
    // With wallFrameSeconds set, frame n waits until this moment plus n times that length; at
    // 0.02, frame 50 is due after one second. Measuring from one fixed start lets a slow frame be
    // caught up instead of delaying all later ones.
    const auto started = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        engine_.Step(FrameSeconds);
        ++outcome_.frames;
        // The scene name is tested first, so the wait for the level is entered only once the
        // gameplay scene is active.
        if (engine_.ActiveSceneName() == GameplaySceneName &&
            LevelScreen::WaitUntilBuilt(engine_, 2)) {
            outcome_.reachedGame = true;
            break;
        }
        Act(policy, cancelsLeft);
        // The server and the credential bridge answer on their own threads.
        if (policy.wallFrameSeconds > 0)
            std::this_thread::sleep_until(
                started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(policy.wallFrameSeconds *
                                                            double(outcome_.frames))));
        else
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    outcome_.scene = engine_.ActiveSceneName();
    outcome_.signedIn = Bus::GoogleSdkRuntime::IsOnline();
    outcome_.playingOffline = startup::StartupState::Of(engine_).playingOffline;
    // Without a bootstrap flow the user id and name stay empty.
    if (auto* flow = Bus::GoogleSdkBootstrapFlow::Instance()) {
        outcome_.userId = flow->Session().UserId;
        outcome_.displayName = flow->Session().DisplayName;
    }
    return outcome_;
}

} // namespace tangle::sim
