#include "app/shop/PaymentServices.h"

#include "app/shop/CoinPacks.h"
#include "app/shop/TangleRewardAdapter.h"
#include "bus/bootstrap/BootstrapServices.h"

namespace tangle {

void ConfigurePayments(host::Engine& engine) {
    Bus::BootstrapServices& services = Bus::BootstrapServices::Of(engine);
    services.makeRewardAdapter = [] { return std::make_unique<TangleRewardAdapter>(); };
    services.coinAmountForSlot = &CoinPacks::TryGetCoinAmountForSlot;
}

} // namespace tangle
