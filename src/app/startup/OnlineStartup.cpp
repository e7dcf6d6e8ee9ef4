/*
 * Sets up an engine's online layer in one pass: the options are remembered, the bootstrap
 * services, payments and cloud save are filled in from them, and the credential bridge is
 * registered last, because its class name comes from the configuration loaded just before. The
 * client settings file is also read directly for single fields, the store key and the identity
 * key.
 */
#include "app/startup/OnlineStartup.h"

#include <fstream>
#include <sstream>

#include "app/cloud/CloudSaveServices.h"
#include "app/shop/PaymentServices.h"
#include "app/startup/DevCredentialBridge.h"
#include "app/startup/TangleLegalLocaleProvider.h"
#include "bus/auth/GoogleIdSignInBridge.h"
#include "bus/bootstrap/BootstrapServices.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"

namespace tangle::startup {

namespace {
// Written by the embedded server beside the client's own keys.
constexpr const char* IdentityKeyField = "devIdentityKey";

struct LastOptions {
    OnlineStartupOptions options;
};

std::string ReadClientSetting(const std::filesystem::path& clientSettingsFile,
                              const std::string& field) {
    if (clientSettingsFile.empty()) return "";
    std::ifstream in(clientSettingsFile, std::ios::binary);
    if (!in) return "";
    std::stringstream text;
    text << in.rdbuf();
    // Parsing runs with exceptions off: malformed text gives a discarded value, which is not an
    // object and so ends as "" like a missing file.
    Bus::Json settings = Bus::Json::parse(text.str(), nullptr, false);
    if (!settings.is_object()) return "";
    auto key = settings.find(field);
    // A field that holds anything but a string, such as a number, reads as "" too, since get would
    // throw on it.
    return key != settings.end() && key->is_string() ? key->get<std::string>() : "";
}
} // namespace

std::string ReadIdentityKey(const std::filesystem::path& clientSettingsFile) {
    return ReadClientSetting(clientSettingsFile, IdentityKeyField);
}

OnlineStartupOptions LastOnlineStartupOptions(host::Engine& engine) {
    return engine.Service<LastOptions>().options;
}

void ConfigureOnlineStartup(host::Engine& engine, const OnlineStartupOptions& options) {
    engine.Service<LastOptions>().options = options;
    Bus::BootstrapServices& services = Bus::BootstrapServices::Of(engine);
    services.settingsFile = options.clientSettingsFile;
    services.makeLegalLocaleProvider = [] { return std::make_unique<TangleLegalLocaleProvider>(); };
    PaymentOptions payments;
    payments.storeKey = ReadClientSetting(options.clientSettingsFile, ClientStoreKeyField);
    // The purchases are kept beside the accounts: an accounts file "data/accounts.json" puts them
    // in "data".
    payments.purchasesFile =
        options.accountsFile.parent_path() / shop::StorePurchasesFile::FileName;
    payments.culture = host::Device::Of(engine).cultureName;
    payments.scriptedAnswer = options.storeAnswer;
    payments.completePendingAfterSeconds = options.completePendingAfterSeconds;
    ConfigurePayments(engine, payments);
    ConfigureCloudSave(engine);
    // The engine is made current for the load and the earlier one is put back afterwards; when
    // there was none, this engine stays current.
    host::Engine* previous = host::Engine::CurrentOrNull();
    engine.MakeCurrent(); // the configuration reads the engine's resources
    Bus::GoogleSdkLocalConfig config = Bus::GoogleSdkLocalConfig::Load(options.clientSettingsFile);
    if (previous) previous->MakeCurrent();
    std::string className = Bus::StrOrEmpty(config.googleCredentialBridgeClassName);
    if (className.empty()) className = Bus::GoogleIdSignInBridge::DefaultNativeClassName;
    DevCredentialBridge::Register(
        engine, className, {ReadIdentityKey(options.clientSettingsFile), options.accountsFile});
}

} // namespace tangle::startup
