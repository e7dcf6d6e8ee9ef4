// PaymentServices: plugs payments into one engine's online bootstrap: the billing bridge over
// the desktop store stand-in (registered under the store library's class name, its sheet in
// the game window), how rewards reach the coins and items, and the shop's coins per slot.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/shop/store/DesktopBillingStore.h"
#include "host/engine/EngineFwd.h"

namespace tangle {

struct PaymentOptions {
    std::string storeKey;                // the game server's store key; "": no store
    std::filesystem::path purchasesFile; // the store's durable purchases
    std::string culture = "en-US";
    // Headless runs answer every sheet with this (the sheet still opens and is pressed).
    std::optional<shop::StoreAnswer> scriptedAnswer;
    // > 0: the store completes a pending ("Pay later") purchase by itself this much later.
    double completePendingAfterSeconds = 0;
};

// The client-settings key under which the embedded server writes its store key.
inline constexpr const char* ClientStoreKeyField = "devStoreKey";

void ConfigurePayments(host::Engine& engine, const PaymentOptions& options);
// The engine's store stand-in, once configured.
std::shared_ptr<shop::DesktopBillingStore> PaymentStore(host::Engine& engine);

} // namespace tangle
