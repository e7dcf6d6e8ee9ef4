// OnlineStartup: wires one engine's online layer for Tangle before the start scene runs: the
// configuration overrides (the embedded server's client settings), the legal locale, and the
// desktop credential bridge under the configured sign-in class name, with its local accounts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/shop/store/DesktopBillingStore.h"
#include "host/engine/EngineFwd.h"

namespace tangle::startup {

// The local accounts' file in the user's data folder.
inline constexpr const char* LocalAccountsFileName = "accounts.json";

struct OnlineStartupOptions {
    // The embedded server's client settings; empty: the packaged configuration alone (and a
    // credential bridge without an identity key, whose sign-ins fail with a clear message).
    std::filesystem::path clientSettingsFile;
    // Where the local accounts of the credential bridge are kept.
    std::filesystem::path accountsFile;
    // Headless runs: how the store's purchase sheet is answered.
    std::optional<shop::StoreAnswer> storeAnswer;
    // > 0: the store completes a pending ("Pay later") purchase by itself this much later.
    double completePendingAfterSeconds = 0;
};

void ConfigureOnlineStartup(host::Engine& engine, const OnlineStartupOptions& options);
// The options of the engine's last ConfigureOnlineStartup (a retry configures again from them).
OnlineStartupOptions LastOnlineStartupOptions(host::Engine& engine);

// The identity key in a client settings file; "" when there is none.
std::string ReadIdentityKey(const std::filesystem::path& clientSettingsFile);

} // namespace tangle::startup
