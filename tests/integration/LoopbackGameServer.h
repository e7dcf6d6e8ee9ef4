// A real tangle-server in this process on a loopback port, in a temporary folder of its own, and
// the client configuration that reaches it. The name keeps folders, app ids and keys of
// different test programs apart.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bus/config/GoogleSdkLocalConfig.h"
#include "server/Server.h"
#include "server/http/ServerLog.h"

namespace tangle::testing {

class LoopbackGameServer {
  protected:
    ::testing::AssertionResult StartServer(const std::string& name, int threads = 2) {
        std::random_device random;
        dir = std::filesystem::temp_directory_path() /
              ("tangle-" + name + "-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(dir);
        settings.appId = "tangle-" + name;
        settings.appSecret = name + "-secret-0123456789";
        settings.identityKey = name + "-identity-key";
        settings.storeKey = name + "-store-key";
        settings.webClientId = name + ".apps.example";
        settings.tokenLifetimeSeconds = 3600;
        settings.threads = threads;
        server::SetLogSink([](const std::string&) {});
        std::string error;
        server = server::Server::Start(settings, dir / "server.db", &error);
        if (!server) return ::testing::AssertionFailure() << error;
        config.gameServerBaseUrl = "http://127.0.0.1:" + std::to_string(server->Port()) + "/";
        config.appId = settings.appId;
        config.appSecret = settings.appSecret;
        config.timeoutSeconds = 10;
        return ::testing::AssertionSuccess();
    }

    // keepFiles leaves the folder for a look after a failure.
    void StopServer(bool keepFiles = false) {
        if (server) server->Stop();
        server.reset();
        server::SetLogSink(nullptr);
        if (keepFiles) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir;
    server::Settings settings;
    std::unique_ptr<server::Server> server;
    Bus::GoogleSdkLocalConfig config;
};

} // namespace tangle::testing
