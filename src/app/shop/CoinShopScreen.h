// CoinShopScreen: the coin shop over the level screen — eight coin packs, each a tile with its
// coins ("LevelText") and a purchase button ("IAPButton", "IAPButton (1)" … "IAPButton (7)")
// showing the store's price, under a "Coin Shop" header with a close button. It is built when
// opened and removed when closed, so its IAPShopManager binds the buttons afresh each time.
#pragma once

namespace tangle {

class CoinShopScreen {
  public:
    static constexpr const char* ObjectName = "CoinShop";
    static constexpr const char* CloseButtonName = "ShopCloseButton";
    static constexpr int SortingOrder = 300; // above the level screen, below the overlays

    static void OpenView();
    static void CloseView();
    static bool IsOpen();
};

} // namespace tangle
