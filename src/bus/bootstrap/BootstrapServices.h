// BootstrapServices: what the application plugs into the online bootstrap of one engine,
// before the bootstrap flow is created. The online layer knows no game type, so every service
// that touches the game (cloud save over the game's snapshot, rewards, order recovery that
// grants them) or the platform (sign-in class, billing library) is made by a factory set here.
// A factory left empty gives the layer's own default: the platform sign-in provider, the HTTP
// transport, "en-US" as legal locale, and the logged no-ops of NoOnlineServices.h.
//
//   auto& services = Bus::BootstrapServices::Of(engine);
//   services.settingsFile = server->clientSettingsFile();
//   services.makeCloudSave = [](Bus::GameServerApi& api, const Bus::GoogleSdkLocalConfig& c) { … };
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bus/auth/ILoginProvider.h"
#include "bus/bootstrap/OnlineServices.h"
#include "bus/commerce/IGameRewardAdapter.h"
#include "bus/commerce/OrderRecoveryService.h"
#include "bus/config/GoogleSdkLocalConfig.h"
#include "bus/network/INetworkClient.h"
#include "host/engine/EngineFwd.h"

namespace Bus {

class GameServerApi;

struct BootstrapServices {
    static BootstrapServices& Of(host::Engine& engine);
    static BootstrapServices& Current();

    // Settings that override the packaged configuration (the embedded server's client
    // settings on the desktop); empty: the packaged configuration alone.
    std::filesystem::path settingsFile;

    std::function<std::unique_ptr<INetworkClient>()> makeNetworkClient;
    std::function<std::unique_ptr<ILoginProvider>(const GoogleSdkLocalConfig&)> makeLoginProvider;
    std::function<std::unique_ptr<IPlatformBilling>(const GoogleSdkLocalConfig&)> makeBilling;
    std::function<std::unique_ptr<ILegalLocaleProvider>()> makeLegalLocaleProvider;
    // How rewards reach the game, and the shop's coins per slot (order recovery grants them).
    // Without an adapter no reward is applied and paid purchases stay cached.
    std::function<std::unique_ptr<IGameRewardAdapter>()> makeRewardAdapter;
    CoinAmountForSlot coinAmountForSlot;
    std::function<std::unique_ptr<ICloudSaveService>(GameServerApi&, const GoogleSdkLocalConfig&)>
        makeCloudSave;
};

} // namespace Bus
