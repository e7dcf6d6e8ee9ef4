// The local configuration of the online layer: where the game server is, how requests are
// signed, how Google sign-in is set up. Read once per run from the packaged text resource
// "Config/GoogleSdkLocalConfig", then from the run-time settings: the packaged file carries
// no secret, the signing secret comes from a settings file or TANGLE_APP_SECRET.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "wire/Record.h"

namespace Bus {

struct GoogleSdkLocalConfig {
    static constexpr const char* ResourcePath = "Config/GoogleSdkLocalConfig";
    static constexpr const char* AppSecretVariable = "TANGLE_APP_SECRET";

    NullableString gameServerBaseUrl = "";
    NullableString appId = "";
    NullableString appSecret = ""; // only ever an input of the request signature
    int32_t timeoutSeconds = 30;
    NullableString cloudSaveDataKey = "player_data";
    NullableString googleProjectId = "";
    NullableString googleWebClientId = "";
    NullableString googleAndroidClientId = "";
    NullableString uploadKeySha1 = "";
    NullableString appSigningSha1 = "";
    bool editorUseLegacyPurchase = false;
    NullableString editorFakeIdToken = "";
    NullableString editorFakeDisplayName = "Editor Player";
    bool allowLoginWhenNoLegalDocument = true;
    bool requireAgreementCheckbox = true;
    NullableString googleCredentialBridgeClassName =
        "com.template.googleauth.GoogleCredentialBridge";
    TANGLE_RECORD(GoogleSdkLocalConfig, gameServerBaseUrl, appId, appSecret, timeoutSeconds,
                  cloudSaveDataKey, googleProjectId, googleWebClientId, googleAndroidClientId,
                  uploadKeySha1, appSigningSha1, editorUseLegacyPurchase, editorFakeIdToken,
                  editorFakeDisplayName, allowLoginWhenNoLegalDocument, requireAgreementCheckbox,
                  googleCredentialBridgeClassName)

    // The packaged resource, then the settings file (a JSON object whose keys override the
    // packaged ones; none when the path is empty or the file does not exist), then a
    // non-empty TANGLE_APP_SECRET. A packaged text that cannot be read gives the defaults
    // and one error line; a broken settings file is ignored with one error line.
    static GoogleSdkLocalConfig Load(const std::filesystem::path& settingsFile = {});
    // The packaged text alone: nothing or null gives the defaults; a failure is logged.
    static GoogleSdkLocalConfig Parse(const std::optional<std::string>& text);

    bool HasGameServerConfig() const;
    bool HasGoogleClientConfig() const;
    // "<package identifier>.<cloudSaveDataKey>".
    std::string GetCloudSaveKey() const;
};

} // namespace Bus
