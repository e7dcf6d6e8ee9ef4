// PurchaseSheet: the desktop store's sheet in the game window, over everything else: the
// product, its price, and Buy, "Pay later" (a pending purchase the store settles later), a
// test card that is declined, and Cancel. One sheet at a time; each choice closes it and
// answers once.
#pragma once

#include <functional>
#include <string>

#include "app/shop/store/DesktopBillingStore.h"

namespace tangle::shop {

class PurchaseSheet {
  public:
    static constexpr const char* ObjectName = "PurchaseSheet";
    static constexpr int SortingOrder = 1100; // above the payment waiting overlay

    static void Open(const SheetRequest& request, std::function<void(StoreAnswer)> answer);
    static bool IsOpen();
    // Chooses on the open sheet as a click would; false when no sheet is open.
    static bool Press(StoreAnswer answer);
    static const char* ButtonName(StoreAnswer answer);
};

} // namespace tangle::shop
