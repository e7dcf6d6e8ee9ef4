// A client world wired to a scripted server: configuration, shared token and the API.
#pragma once

#include <string>

#include "ClientWorld.h"
#include "ScriptedHttpServer.h"
#include "bus/server/GameServerApi.h"

namespace testing_client {

inline constexpr const char* TestAppId = "tangle-test-app";
inline constexpr const char* TestSecret = "s3cret-Signing-Value-0123456789";
inline constexpr const char* TestToken =
    "eyJhbGciOiJIUzI1NiJ9.player-token-that-is-long.c2lnbmF0dXJl";

struct ApiWorld : ClientWorld {
    testing_http::ScriptedHttpServer server;
    Bus::GoogleSdkLocalConfig config;
    Bus::JwtSession session;
    Bus::GameServerApi api{config, transport, session};

    ApiWorld() {
        config.gameServerBaseUrl = server.BaseUrl();
        config.appId = TestAppId;
        config.appSecret = TestSecret;
        config.timeoutSeconds = 10;
    }

    void SignIn() {
        session.Token = TestToken;
        session.UserId = "u-1";
        session.DisplayName = "Ann";
        session.ExpiresAt = 4102444800; // 2100-01-01
        session.Save();
    }

    // Runs one call to its callback; the callback sets `done`.
    template <class Call> bool RunCall(Call call, double seconds = 10) {
        bool done = false;
        call(done);
        return Pump([&] { return done; }, seconds);
    }
};

} // namespace testing_client
