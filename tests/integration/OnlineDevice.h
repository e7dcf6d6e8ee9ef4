// OnlineDevice: one device of a player in a test, a headless engine of its own on its own data
// folder, started as the application starts (sign-in through the account chooser and the
// sign-in screen) against a real game server; and the way to step it until something holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <thread>

#include "app/embedded/EmbeddedServer.h"
#include "host/Log.h"
#include "server/Server.h"
#include "server/Settings.h"
#include "server/http/ServerLog.h"

#include "app/sim/PlayerActions.h"
#include "app/sim/StartupRun.h"
#include "app/startup/OnlineStartup.h"
#include "bus/bootstrap/BootstrapServices.h"
#include "bus/cloudsave/CloudSaveService.h"
#include "game/audio/AudioManager.h"
#include "game/economy/CoinsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/wheel/SpinWheelTimer.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"

namespace tangle::testing {

namespace fs = std::filesystem;

// The credential bridge and the HTTP client answer in real time: frames are stepped with a
// short real pause until the condition holds. The cap only ends a wait that failed: on a
// machine busy with parallel builds and tests, a few sign-ins and uploads took over 15 s.
inline bool StepUntil(host::Engine& engine, const std::function<bool()>& done,
                      double wallSeconds = 60) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        engine.Step(1 / 60.f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct StoredProgress {
    int level, coins, shuffle, collect;
    std::string spin;
    int sound = -1; // 1 on, 0 off, -1 never switched
    bool operator==(const StoredProgress&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const StoredProgress& p) {
    return out << "level=" << p.level << " coins=" << p.coins << " shuffle=" << p.shuffle
               << " collect=" << p.collect << " spin=" << p.spin << " sound=" << p.sound;
}

// One run of the game on a device: its own engine on the device's data folder.
class OnlineDevice {
  public:
    OnlineDevice(const fs::path& data, const fs::path& clientSettings) {
        std::string error;
        EXPECT_TRUE(sim::PrepareOnlineEngine(engine, data, clientSettings, &error)) << error;
        cloudSeen = sim::WatchCloudSave(engine);
    }
    sim::StartupOutcome Start(const std::string& account) {
        sim::StartupPolicy policy;
        policy.account = account;
        return sim::StartupRun(engine, nullptr).Run(policy);
    }
    // Lets the delayed upload come due and waits until the device's changes are on the server.
    // Waits on real answers step the clock too, so the upload may already have gone out while
    // the device played: what counts is that nothing is left unsaved.
    bool Sync() {
        engine.RunFor(Bus::CloudSaveService::DelayedSaveSeconds + 0.5f);
        return StepUntil(engine, [&] {
            return Cloud()->UploadsSent() > 0 && !Cloud()->IsDirty() && !Cloud()->IsSaving();
        });
    }
    // Does something on the device, as its own engine.
    template <class F> void Do(F f) {
        engine.MakeCurrent();
        f();
    }
    StoredProgress Stored() {
        engine.MakeCurrent();
        return {host::PlayerPrefs::GetInt(GameManager::LevelKey, 0),
                host::PlayerPrefs::GetInt(CoinsManager::CoinsKey, CoinsManager::StartingCoins),
                host::PlayerPrefs::GetInt(GameplayToolConfig::ItemShuffleKey, 0),
                host::PlayerPrefs::GetInt(GameplayToolConfig::ItemForceCollectKey, 0),
                host::PlayerPrefs::GetString(SpinWheelTimer::LAST_SPIN_TIME_KEY, ""),
                host::PlayerPrefs::HasKey(AudioManager::AudioEnabledKey)
                    ? host::PlayerPrefs::GetInt(AudioManager::AudioEnabledKey, 1)
                    : -1};
    }
    // Plays on to the next level (the level flow's own step), back on the level screen.
    void NextLevel() {
        Do([] { GameManager::Instance()->Next(); });
        StepUntil(engine, [&] {
            GameManager* flow = GameManager::Instance(engine);
            return engine.ActiveSceneName() == "Gameplay" && flow &&
                   flow->gameObject()->activeSelf();
        });
        engine.RunFor(0.2f);
    }

    host::Engine engine;
    std::shared_ptr<Bus::CloudSaveService*> cloudSeen;
    // The device's cloud save service, once its start has built it.
    Bus::CloudSaveService* Cloud() const { return *cloudSeen; }
};

// A second device of the account last used in `from`: its accounts file, nothing else.
inline void CopyAccounts(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy_file(from / startup::LocalAccountsFileName, to / startup::LocalAccountsFileName,
                  fs::copy_options::overwrite_existing);
}

// A test with the embedded game server of the desktop program running, on files of its own.
class OnlineServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        dir = fs::temp_directory_path() /
              ("tangle-online-" + std::to_string(random()) + std::to_string(random()));
        server::SetLogSink([](const std::string&) {});
        std::string error;
        embedded = embedded::EmbeddedServer::Start(dir / "server-host", &error);
        ASSERT_TRUE(embedded) << error;
        clientSettings = embedded->clientSettingsFile();
    }
    void TearDown() override {
        back.reset();
        embedded.reset();
        server::SetLogSink(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path Data(const std::string& device) const { return dir / device; }
    fs::path Settings() const { return clientSettings; }
    // The server stops answering (devices see connections refused) ...
    void TakeServerDown() {
        port = embedded->baseUrl().substr(embedded->baseUrl().rfind(':') + 1);
        embedded.reset();
    }
    // ... and comes back on the same address with the same data.
    void BringServerBack() {
        const fs::path serverDir = dir / "server-host" / "server";
        auto settings = server::Settings::LoadFile(serverDir / "settings.json", nullptr);
        ASSERT_TRUE(settings);
        std::string error;
        back =
            server::Server::Start(*settings, serverDir / "server.db", &error, "127.0.0.1:" + port);
        ASSERT_TRUE(back) << error;
    }
    // The server's own database, as its admin commands open it.
    fs::path ServerDatabase() const { return dir / "server-host" / "server" / "server.db"; }

    fs::path dir;
    host::LogCapture log;
    std::unique_ptr<embedded::EmbeddedServer> embedded;
    std::unique_ptr<server::Server> back;
    fs::path clientSettings;
    std::string port;
};

} // namespace tangle::testing
