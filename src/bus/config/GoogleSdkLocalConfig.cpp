/*
 * Builds the configuration in layers, each written over the one before: member defaults, packaged
 * text, settings file, environment variable. Load runs these steps in that order, and changing it
 * would change which source wins. The remaining methods answer questions about the finished values
 * and treat null like an empty string.
 */
#include "GoogleSdkLocalConfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/Log.h"
#include "host/Resources.h"
#include "host/device/Device.h"

namespace Bus {

namespace {

// The settings file holds the signing secret: say so when others may read it (the
// secret itself never appears in the line).
void WarnIfReadableByOthers(const std::filesystem::path& file) {
    std::error_code ec;
    // On failure the permissions come back as unknown, whose bits would match the mask below, so
    // ec has to be checked first. Mode 0644 leads to a warning, 0600 does not.
    auto perms = std::filesystem::status(file, ec).permissions();
    if (ec) return;
    using P = std::filesystem::perms;
    if ((perms & (P::group_read | P::others_read)) != P::none)
        host::Log::Warning("GoogleSdkLocalConfig: settings file is readable by other users. path=" +
                           file.string());
}

void ApplySettingsFile(GoogleSdkLocalConfig& config, const std::filesystem::path& file) {
    if (file.empty()) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    WarnIfReadableByOthers(file);
    std::stringstream text;
    text << in.rdbuf();
    // Reads into the existing config rather than a new one, so keys absent from the file keep
    // their packaged values.
    std::string error = ReadJsonInto(text.str(), config);
    if (!error.empty()) host::Log::Error("GoogleSdkLocalConfig settings file ignored: " + error);
}

} // namespace

GoogleSdkLocalConfig GoogleSdkLocalConfig::Parse(const std::optional<std::string>& text) {
    if (!text) return {};
    auto result = ReadJson<GoogleSdkLocalConfig>(*text);
    if (result.Failed()) {
        host::Log::Error("GoogleSdkLocalConfig parse failed: " + result.error);
        return {};
    }
    // Text can read without error and still yield no record; the defaults stand in then.
    return result.value.value_or(GoogleSdkLocalConfig{});
}

GoogleSdkLocalConfig GoogleSdkLocalConfig::Load(const std::filesystem::path& settingsFile) {
    GoogleSdkLocalConfig config = Parse(host::Resources::LoadText(ResourcePath));
    ApplySettingsFile(config, settingsFile);
    // An unset variable and an empty one both leave the secret from the earlier layers in place.
    if (const char* secret = std::getenv(AppSecretVariable); secret && *secret)
        config.appSecret = std::string(secret);
    return config;
}

bool GoogleSdkLocalConfig::HasGameServerConfig() const {
    return !IsNullOrEmpty(gameServerBaseUrl) && !IsNullOrEmpty(appId) && !IsNullOrEmpty(appSecret);
}

bool GoogleSdkLocalConfig::HasGoogleClientConfig() const {
    return !IsNullOrEmpty(googleWebClientId);
}

// With package identifier "a.b" and the default data key this gives "a.b.player_data"; a null data
// key leaves "a.b." with its trailing dot.
std::string GoogleSdkLocalConfig::GetCloudSaveKey() const {
    return host::Device::Current().packageIdentifier + "." + StrOrEmpty(cloudSaveDataKey);
}

} // namespace Bus
