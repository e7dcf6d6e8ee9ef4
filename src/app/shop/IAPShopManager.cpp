/*
 * Connects the shop's buttons to the store's products and keeps their price labels current. Awake
 * runs BindButtons, which records each button it finds together with its pack, product and label;
 * Update then walks that list again and again to refresh the prices. A press goes through
 * StartGooglePurchase to the SDK facade.
 */
#include "app/shop/IAPShopManager.h"

#include "app/shop/CoinPacks.h"
#include "bus/commerce/RechargeProductCatalog.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "game/audio/AudioManager.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/objects/Transform.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Button.h"

namespace tangle {

namespace {

void PlaySound(const std::string& name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play(name);
}

host::ui::Text* FirstLabel(host::GameObject* object) {
    auto labels = object->GetComponentsInChildren<host::ui::Text>(true);
    return labels.empty() ? nullptr : labels.front();
}

} // namespace

void IAPShopManager::Awake() {
    engine().Time().timeScale = 1; // the shop always runs at normal speed
    BindButtons();
}

void IAPShopManager::Update() {
    LabelPrices();
}

void IAPShopManager::StartGooglePurchase(const Bus::RechargeProductDefinition* definition) {
    // A slot without a catalogue product still gets its button bound, so the null shows up here,
    // at the press: it is logged and no purchase starts.
    if (!definition) {
        host::Log::Warning("Recharge product definition is missing, purchase flow aborted.");
        return;
    }
    PlaySound("Click");
    Bus::GoogleSdkRuntime::StartPurchase(definition);
}

std::string IAPShopManager::PriceText(const Bus::RechargeProductDefinition* definition,
                                      const PurchaseButtonBinding& binding) {
    std::string fixed = CoinPacks::PriceLabel(binding);
    return definition ? Bus::GoogleSdkRuntime::GetLocalizedPrice(definition, fixed) : fixed;
}

void IAPShopManager::BindButtons() {
    bound_.clear();
    for (const PurchaseButtonBinding& binding : CoinPacks::PurchaseButtons()) {
        host::GameObject* object = host::GameObject::Find(binding.ButtonName);
        if (!object) continue;
        auto* button = object->GetComponent<host::ui::Button>();
        if (!button) continue;
        const Bus::RechargeProductDefinition* product =
            Bus::RechargeProductCatalog::Instance().GetProduct(Bus::RechargeType::Coins,
                                                               binding.SlotId);
        // Earlier listeners go first, so that one press starts one purchase however often the
        // buttons are bound.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([product] { StartGooglePurchase(product); });
        if (host::Transform* parent = object->transform()->parent())
            if (host::Transform* coins = parent->Find(CoinLabelName))
                if (auto* label = coins->gameObject()->GetComponent<host::ui::Text>())
                    label->text = std::to_string(binding.CoinAmount);
        // The binding pointer refers to the static pack table and stays valid; the label may be
        // null, and LabelPrices skips such an entry.
        bound_.push_back({&binding, product, FirstLabel(object)});
    }
    LabelPrices();
}

void IAPShopManager::LabelPrices() {
    for (const BoundButton& b : bound_) {
        if (!b.price) continue;
        std::string text = PriceText(b.product, *b.binding);
        // Runs with each Update, so the text is written only when it differs.
        if (b.price->text != text) b.price->text = text;
    }
}

} // namespace tangle
