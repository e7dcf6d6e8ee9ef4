// IAPShopManager: the coin shop's purchase buttons. When the shop object wakes it sets normal
// time, binds each button of the pack table (CoinPacks), found by its element name, to the
// catalogue product of its slot (looked up once, now) so that a press starts that purchase
// through the facade, and labels the button with the store's price (the pack's fixed price
// until the store has told one) and the "LevelText" beside it with the pack's coins. Coins are
// granted by the purchase flow once the server confirms the order.
#pragma once

#include <string>
#include <vector>

#include "host/objects/Component.h"

namespace Bus {
struct RechargeProductDefinition;
}
namespace host::ui {
class Text;
}

namespace tangle {

struct PurchaseButtonBinding;

class IAPShopManager : public host::ComponentOf<IAPShopManager> {
  public:
    static constexpr const char* CoinLabelName = "LevelText";

    void Awake() override;
    // Picks up prices the store reports after the shop opened.
    void Update() override;

    static void StartGooglePurchase(const Bus::RechargeProductDefinition* definition);
    // The label a pack's button shows: the store's localized price, else the pack's own.
    static std::string PriceText(const Bus::RechargeProductDefinition* definition,
                                 const PurchaseButtonBinding& binding);

  private:
    struct BoundButton {
        const PurchaseButtonBinding* binding;
        const Bus::RechargeProductDefinition* product;
        host::ui::Text* price;
    };
    void BindButtons();
    void LabelPrices();
    std::vector<BoundButton> bound_;
};

} // namespace tangle
