// The coin packs the shop sells, one per purchase button and slot: the local source of coin
// amounts per slot, which order recovery also grants from when the server gives no reward.
#pragma once

#include <string>
#include <vector>

namespace tangle {

struct PurchaseButtonBinding {
    std::string ButtonName;
    int SlotId = 0;
    int CoinAmount = 0;
    std::string FallbackPrice;
};

class CoinPacks {
  public:
    static constexpr const char* DefaultFallbackPrice = "--";
    static const std::vector<PurchaseButtonBinding>& PurchaseButtons();
    // The coins of the first binding of the slot; 0 and false when none sells it.
    static bool TryGetCoinAmountForSlot(int slotId, int& coinAmount);
    // The binding's price, or "--" when it is blank.
    static std::string PriceLabel(const PurchaseButtonBinding& binding);
};

} // namespace tangle
