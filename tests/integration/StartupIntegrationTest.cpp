// The whole start of the application, headless, against the real game server on loopback: the
// credential bridge on its own thread, the account chooser answered, the legal documents the
// server serves, the server token, and the level screen at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "app/embedded/EmbeddedServer.h"
#include "app/sim/StartupRun.h"
#include "app/startup/TangleProjectStartupAdapter.h"
#include "bus/commerce/PaymentWaitingOverlay.h"
#include "bus/config/JwtSession.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"
#include "server/Server.h"
#include "server/Settings.h"
#include "server/http/ServerLog.h"
#include "server/store/SqliteStore.h"

using namespace tangle;
using sim::StartupStep;
namespace fs = std::filesystem;

namespace {

// The exact steps of a first start, compared as a whole, so order and repeats count: "Entering
// game" appears twice because the progress moves from 0.98 to 1.0 under the same text.
const std::vector<StartupStep> FirstStartSteps = {
    {0.05f, "Initializing"},    {0.16f, "Preparing login"},    {0.24f, "Checking Google account"},
    {0.34f, "Loading terms"},   {0.6f, "Sign-in successful."}, {0.72f, "Preparing services"},
    {0.86f, "Syncing account"}, {0.94f, "Finalizing"},         {0.98f, "Entering game"},
    {1.0f, "Entering game"},
};

// Two steps more than a first start, "Checking Google account" at 0.28 and "Verifying login" at
// 0.46. The bar goes back from 0.34 to 0.28 here, so progress must not be assumed to only rise.
const std::vector<StartupStep> SilentStartSteps = {
    {0.05f, "Initializing"},
    {0.16f, "Preparing login"},
    {0.24f, "Checking Google account"},
    {0.34f, "Loading terms"},
    {0.28f, "Checking Google account"},
    {0.46f, "Verifying login"},
    {0.6f, "Sign-in successful."},
    {0.72f, "Preparing services"},
    {0.86f, "Syncing account"},
    {0.94f, "Finalizing"},
    {0.98f, "Entering game"},
    {1.0f, "Entering game"},
};

// Matches the whole event string, so an error event has to be given with its prefix and full
// message, as in "error:Cannot reach the game server.".
bool Has(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

// Each test gets one temporary folder that holds both the server's files and the application's
// data. Start builds a new engine each time, so what one run leaves for the next passes through
// that folder. The embedded server runs first; a test that takes it down may put its own server in
// restarted, on the same database and port.
class StartupIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        dir = fs::temp_directory_path() /
              ("tangle-startup-" + std::to_string(random()) + std::to_string(random()));
        server::SetLogSink([](const std::string&) {});
        std::string error;
        embedded = embedded::EmbeddedServer::Start(dir, &error);
        // A fatal failure here makes GoogleTest skip the test body but still call TearDown, which
        // therefore has to cope with a null embedded.
        ASSERT_TRUE(embedded) << error;
    }
    void TearDown() override {
        // Both servers go before the folder is removed, since their database lies in it. The error
        // code keeps a failed removal from throwing out of the teardown.
        embedded.reset();
        if (restarted) restarted->Stop();
        restarted.reset();
        server::SetLogSink(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // One run of the application in a fresh engine on the same data folder.
    sim::StartupOutcome Start(sim::StartupPolicy policy = {}) {
        host::Engine engine;
        std::string error;
        // An EXPECT because the ASSERT macros return without a value and cannot be used in a
        // function that returns an outcome.
        EXPECT_TRUE(sim::PrepareOnlineEngine(engine, dir, ClientSettings(), &error)) << error;
        sim::StartupOutcome outcome = sim::StartupRun(engine, nullptr).Run(policy);
        // Copied while this run's engine still exists, so a test can look at the token after Start
        // has returned. Each Start overwrites it.
        storedToken = Bus::JwtSession::Load().Token;
        // The engine ends with this function, so the preferences are written out now for the next
        // run to find.
        host::PlayerPrefs::Save();
        return outcome;
    }

    // Built from the folder rather than asked of embedded, which is null once a test has taken the
    // server down.
    fs::path ClientSettings() const { return dir / "server" / "client-settings.json"; }

    // Reads the names from the server's database file directly, so it also works when the server
    // is restarted. A failed open is reported as a test failure and gives an empty list.
    std::vector<std::string> Players() {
        std::string error;
        auto store = server::SqliteStore::Open(dir / "server" / "server.db", &error);
        EXPECT_TRUE(store) << error;
        std::vector<std::string> names;
        if (store)
            for (const auto& player : store->Players())
                names.push_back(player.displayName);
        return names;
    }

    fs::path dir;
    host::LogCapture log;
    std::unique_ptr<embedded::EmbeddedServer> embedded;
    std::unique_ptr<server::Server> restarted;
    std::string storedToken;
};

} // namespace

TEST_F(StartupIntegration, FirstStartSignsInThroughTheChooserThenSilentlyThenAgainAfterSignOut) {
    sim::StartupPolicy ada;
    ada.account = "Ada";
    sim::StartupOutcome first = Start(ada);
    EXPECT_TRUE(first.reachedGame);
    EXPECT_EQ(first.scene, "Gameplay");
    EXPECT_TRUE(first.signedIn);
    EXPECT_EQ(first.displayName, "Ada");
    EXPECT_FALSE(first.userId.empty());
    EXPECT_EQ(first.steps, FirstStartSteps);
    EXPECT_EQ(first.events,
              (std::vector<std::string>{"sign_in_screen", "legal_popup", "agreement_accepted",
                                        "sign_in_pressed", "account_chooser"}));
    EXPECT_FALSE(storedToken.empty()) << "the server token is stored";
    EXPECT_EQ(Players(), std::vector<std::string>{"Ada"});
    // This relies on a non-empty token: searching for an empty string finds it at position 0, and
    // every log line would then fail.
    for (const auto& line : log.Texts())
        EXPECT_EQ(line.find(storedToken), std::string::npos) << "token logged: " << line;

    // The default policy names no account, so the identity can only come from what the first run
    // left in the folder.
    sim::StartupOutcome second = Start();
    EXPECT_TRUE(second.reachedGame);
    EXPECT_TRUE(second.signedIn);
    EXPECT_EQ(second.userId, first.userId) << "the same player, silently";
    EXPECT_EQ(second.steps, SilentStartSteps);
    EXPECT_TRUE(second.events.empty()) << "no screen, no chooser";

    // Sign out during play: the start scene runs again and asks for an account.
    host::Engine engine;
    std::string error;
    ASSERT_TRUE(sim::PrepareOnlineEngine(engine, dir, ClientSettings(), &error)) << error;
    sim::StartupRun run(engine, nullptr);
    ASSERT_TRUE(run.Run({}).signedIn);
    // Three outcomes are told apart: empty while no answer has come, then true or false. The
    // failure message below prints them as -1, 1 and 0.
    std::optional<bool> signedOut;
    Bus::GoogleSdkRuntime::SignOut([&](bool ok, const std::string&) { signedOut = ok; });
    // The credential bridge answers from its own thread: step frames in real time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine.ActiveSceneName() != "Start" && std::chrono::steady_clock::now() < deadline) {
        // Game time runs ahead of real time: with at least 1 ms of sleep per frame, ten real
        // seconds allow at most 10000 frames, about 167 seconds of game time.
        engine.Step(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop also ends at the deadline, so the scene is checked again. This local hides the
    // fixture's server of the same name until the test ends.
    bool restarted = engine.ActiveSceneName() == "Start";
    ASSERT_TRUE(restarted) << "signedOut=" << (signedOut ? int(*signedOut) : -1)
                           << " scene=" << engine.ActiveSceneName();
    EXPECT_EQ(signedOut, true);
    // Checked before the next run, which signs in again.
    EXPECT_EQ(Bus::JwtSession::Load().Token, "");
    sim::StartupPolicy grace;
    // The sign-out has already brought this engine to the start scene, so the run goes on from
    // there instead of launching again.
    grace.launch = false;
    grace.account = "Grace";
    sim::StartupOutcome again = run.Run(grace);
    EXPECT_TRUE(again.reachedGame);
    EXPECT_EQ(again.displayName, "Grace");
    EXPECT_TRUE(Has(again.events, "sign_in_screen"));
    EXPECT_TRUE(Has(again.events, "account_chooser"));
    EXPECT_FALSE(Has(again.events, "agreement_accepted")) << "consent for this policy set stays";
}

TEST_F(StartupIntegration, CancelledChooserKeepsTheSignInScreenForAnotherTry) {
    sim::StartupPolicy policy;
    policy.cancelChooser = 1;
    sim::StartupOutcome outcome = Start(policy);
    EXPECT_TRUE(outcome.reachedGame);
    EXPECT_TRUE(outcome.signedIn);
    // The name a sign-in gets when the policy sets no account.
    EXPECT_EQ(outcome.displayName, "Player");
    size_t pressed = std::count(outcome.events.begin(), outcome.events.end(), "sign_in_pressed");
    EXPECT_EQ(pressed, 2u) << "cancelled once, then signed in from the same screen";
    EXPECT_TRUE(Has(outcome.events, "chooser_cancelled"));
}

TEST_F(StartupIntegration, AnOfflineStartIsNotSignedInThoughATokenFromAnEarlierRunIsKept) {
    sim::StartupOutcome first = Start();
    ASSERT_TRUE(first.signedIn);
    embedded.reset();
    sim::StartupOutcome offline = Start();
    EXPECT_TRUE(offline.reachedGame);
    // Start has just read this token again after the offline run, so it shows that the failed
    // start did not clear it. Being signed in must therefore not be judged by a stored token.
    EXPECT_FALSE(storedToken.empty()) << "the earlier run's token is still stored";
    EXPECT_FALSE(offline.signedIn) << "nothing signed in: the server never answered";
    EXPECT_TRUE(offline.playingOffline);
    EXPECT_NE(offline.ToJson().find("\"signed_in\":false"), std::string::npos) << offline.ToJson();
}

TEST_F(StartupIntegration, ServerDownShowsRetryAndPlayOfflineAndRetrySignsInWhenItIsBack) {
    auto settings = server::Settings::LoadFile(dir / "server" / "settings.json", nullptr);
    ASSERT_TRUE(settings);
    std::string port = embedded->baseUrl().substr(embedded->baseUrl().rfind(':') + 1);
    embedded.reset(); // the client settings still name the stopped server

    sim::StartupOutcome offline = Start(); // no retry: plays offline
    EXPECT_TRUE(offline.reachedGame) << "offline play enters the game";
    EXPECT_FALSE(offline.signedIn);
    EXPECT_TRUE(Has(offline.events, "error:Cannot reach the game server."));
    EXPECT_TRUE(Has(offline.events, "play_offline"));
    for (const StartupStep& step : offline.steps)
        EXPECT_NE(step.status, "Sign-in successful.") << "offline: no sign-in step";

    sim::StartupPolicy retry;
    retry.account = "Ada";
    // Runs when the start reports its error. The server must be up before this returns true, as
    // that answer sends the start back to try again.
    retry.retryOnError = [&] {
        std::string error;
        // Kept in the fixture so that the server outlives the callback and TearDown can stop it.
        restarted = server::Server::Start(*settings, dir / "server" / "server.db", &error,
                                          "127.0.0.1:" + port);
        EXPECT_TRUE(restarted) << error;
        return true;
    };
    sim::StartupOutcome back = Start(retry);
    EXPECT_TRUE(back.reachedGame);
    EXPECT_TRUE(back.signedIn) << "the retry reached the server";
    EXPECT_TRUE(Has(back.events, "retry"));
    // Only one player exists, so the offline start before it left none in the database.
    EXPECT_EQ(Players(), std::vector<std::string>{"Ada"});
}

TEST_F(StartupIntegration, SignOutAfterPlayingOfflineSignsInAgainOnceTheServerIsBack) {
    auto settings = server::Settings::LoadFile(dir / "server" / "settings.json", nullptr);
    ASSERT_TRUE(settings);
    std::string port = embedded->baseUrl().substr(embedded->baseUrl().rfind(':') + 1);
    embedded.reset();

    host::Engine engine;
    std::string error;
    ASSERT_TRUE(sim::PrepareOnlineEngine(engine, dir, ClientSettings(), &error)) << error;
    // The same run object and engine serve both starts, so the second one meets whatever offline
    // play left in memory as well as on disk.
    sim::StartupRun run(engine, nullptr);
    sim::StartupOutcome offline = run.Run({}); // plays offline
    ASSERT_TRUE(offline.reachedGame);
    ASSERT_FALSE(offline.signedIn);
    ASSERT_TRUE(Has(offline.events, "play_offline"));

    // The server returns while the game is already being played offline; nothing signs in until
    // the sign-out brings the start scene back.
    restarted =
        server::Server::Start(*settings, dir / "server" / "server.db", &error, "127.0.0.1:" + port);
    ASSERT_TRUE(restarted) << error;
    std::optional<bool> signedOut;
    Bus::GoogleSdkRuntime::SignOut([&](bool ok, const std::string&) { signedOut = ok; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine.ActiveSceneName() != "Start" && std::chrono::steady_clock::now() < deadline) {
        engine.Step(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Fatal, because the run below does not launch and needs the start scene to be there.
    ASSERT_EQ(engine.ActiveSceneName(), "Start");
    // Signing out reports success even though the offline start had signed nobody in.
    EXPECT_EQ(signedOut, true);

    sim::StartupPolicy ada;
    ada.launch = false;
    ada.account = "Ada";
    sim::StartupOutcome again = run.Run(ada);
    EXPECT_TRUE(again.reachedGame);
    EXPECT_TRUE(again.signedIn) << "the start after the sign-out signs in";
    EXPECT_EQ(again.displayName, "Ada");
    EXPECT_TRUE(Has(again.events, "sign_in_screen"));
    EXPECT_EQ(Players(), std::vector<std::string>{"Ada"});
}

// A start clears what a run before it may have left on screen, the purchase overlay too.
TEST(TangleProjectStartupAdapter, StartingTheProjectClosesThePaymentOverlay) {
    host::Engine engine;
    // The overlay's static calls name no engine, so this one has to be the current one first.
    engine.MakeCurrent();
    Bus::PaymentWaitingOverlay::Show("Processing purchase...");
    ASSERT_TRUE(Bus::PaymentWaitingOverlay::IsVisible());
    startup::TangleProjectStartupAdapter().InitializeProjectRuntime();
    EXPECT_FALSE(Bus::PaymentWaitingOverlay::IsVisible());
    // Stronger than not being visible: the overlay object itself is gone, not just hidden.
    EXPECT_EQ(Bus::PaymentWaitingOverlay::Instance(), nullptr);
}
