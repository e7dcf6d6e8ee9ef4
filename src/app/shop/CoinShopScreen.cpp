/*
 * Builds the coin shop's canvas from the list of packs and removes it again on closing. The named
 * root object is the only record of the shop being open: OpenView, CloseView and IsOpen all go by
 * it. OpenView lays out the card, one tile per pack and the close button, and adds the
 * IAPShopManager last, which takes over the purchase buttons.
 */
#include "app/shop/CoinShopScreen.h"

#include "app/Look.h"
#include "app/shop/CoinPacks.h"
#include "app/shop/IAPShopManager.h"
#include "app/shop/TestStoreMark.h"
#include "game/audio/AudioManager.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/ui/widgets/Button.h"

namespace tangle {

namespace {

using host::ui::Placement;
using host::ui::Ui;

constexpr host::Vec2 Centre{0.5f, 0.5f};
constexpr host::Vec2 CardSize{980, 1560};
constexpr host::Vec2 TileSize{440, 260};
// Steps from centre to centre: less the tile size of 440 by 260, they leave 30 units between tiles
// both ways.
constexpr float TileGapX = 470, TileGapY = 290;
constexpr float FirstRowY = 420; // from the card's centre

// Places the tiles in two columns, row by row. Index 3 is odd, so x is 235, and 3 / 2 gives row 1,
// so y is 420 - 290 = 130.
void BuildTile(host::GameObject* card, const PurchaseButtonBinding& binding, int index) {
    float x = (index % 2 == 0 ? -0.5f : 0.5f) * TileGapX;
    float y = FirstRowY - float(index / 2) * TileGapY;
    auto tile = look::Card(card, "Pack" + std::to_string(binding.SlotId),
                           Placement::At(Centre, TileSize, {x, y}), look::CardHeader, 30);
    look::Coin(tile, "CoinIcon", Placement::At({0, 1}, {70, 70}, {60, -60}));
    Ui::Label(tile, IAPShopManager::CoinLabelName, Placement::At({0.5f, 1}, {300, 80}, {40, -60}),
              "", 56, host::ui::TextAnchor::MiddleLeft, look::Gold)
        .Bold();
    // The object takes the binding's ButtonName because the manager finds it by that name; the
    // caption starts with the fallback price.
    look::RaisedButton(tile, binding.ButtonName, Placement::At({0.5f, 0}, {360, 110}, {0, 80}),
                       look::Green, CoinPacks::PriceLabel(binding), 50);
}

} // namespace

void CoinShopScreen::OpenView() {
    // A second shop with the same name would make the lookups by name ambiguous.
    if (IsOpen()) return;
    auto canvas = Ui::Canvas(ObjectName, SortingOrder);
    host::GameObject* root = canvas->gameObject();
    Ui::Panel(root, "Backdrop", Placement::Fill(), look::Dim);
    auto card = look::Card(root, "Card", Placement::At(Centre, CardSize), look::CardColor, 48);
    auto header =
        look::Card(card, "Header", Placement::At({0.5f, 1}, {CardSize.x - 60, 160}, {0, -110}),
                   look::CardHeader, 36);
    Ui::Label(header, "Title", Placement::Fill(), "Coin Shop", look::type::Title).Bold();
    // The mark is optional: without the service, or with shown off, no label is made.
    if (const auto* mark = host::Engine::Current().FindService<shop::TestStoreMark>();
        mark && mark->shown)
        Ui::Label(card, shop::TestStoreMark::LabelName,
                  Placement::At({0.5f, 1}, {CardSize.x - 60, 40}, {0, -210}),
                  shop::TestStoreMark::Text, 24, host::ui::TextAnchor::MiddleCenter, look::Gold);
    const auto& packs = CoinPacks::PurchaseButtons();
    for (size_t i = 0; i < packs.size(); ++i)
        BuildTile(card, packs[i], int(i));
    look::RaisedButton(card, CloseButtonName, Placement::At({0.5f, 0}, {520, 110}, {0, 95}),
                       look::Slate, "Close", 52)
        .OnClick([] {
            if (AudioManager* audio = AudioManager::Instance()) audio->Play("Click");
            CloseView();
        });
    // Binds the buttons built above (it looks them up by name as it wakes).
    root->AddComponent<IAPShopManager>();
}

void CoinShopScreen::CloseView() {
    // Closing a shop that is not open does nothing.
    if (host::GameObject* shop = host::GameObject::Find(ObjectName))
        host::Engine::Current().Destroy(shop);
}

bool CoinShopScreen::IsOpen() {
    return host::GameObject::Find(ObjectName) != nullptr;
}

} // namespace tangle
