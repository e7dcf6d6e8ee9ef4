/*
 * Keeps the coin packs in one constant table and answers from it how many coins a slot gives and
 * which price text to show.
 */
#include "app/shop/CoinPacks.h"

namespace tangle {

// The table is a function-local static, so pointers to its entries stay valid while the shop runs;
// IAPShopManager keeps such pointers.
const std::vector<PurchaseButtonBinding>& CoinPacks::PurchaseButtons() {
    static const std::vector<PurchaseButtonBinding> buttons = {
        {"IAPButton", 1, 1000, "$0.99"},       {"IAPButton (1)", 2, 5300, "$4.99"},
        {"IAPButton (2)", 3, 13000, "$9.99"},  {"IAPButton (3)", 4, 19000, "$14.99"},
        {"IAPButton (4)", 5, 27000, "$19.99"}, {"IAPButton (5)", 6, 44000, "$29.99"},
        {"IAPButton (6)", 7, 78000, "$49.99"}, {"IAPButton (7)", 8, 170000, "$99.99"},
    };
    return buttons;
}

bool CoinPacks::TryGetCoinAmountForSlot(int slotId, int& coinAmount) {
    for (const auto& binding : PurchaseButtons())
        if (binding.SlotId == slotId) {
            coinAmount = binding.CoinAmount;
            return true;
        }
    coinAmount = 0;
    return false;
}

std::string CoinPacks::PriceLabel(const PurchaseButtonBinding& binding) {
    // Text made up only of spaces, tabs or line breaks counts as blank, as does an empty string.
    bool blank = binding.FallbackPrice.find_first_not_of(" \t\r\n") == std::string::npos;
    return blank ? DefaultFallbackPrice : binding.FallbackPrice;
}

} // namespace tangle
