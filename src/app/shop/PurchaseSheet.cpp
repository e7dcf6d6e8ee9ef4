/*
 * Shows the store's question as a canvas and passes the player's choice to a callback. Open builds
 * the sheet and gives its four buttons handlers that share one answer; Press finds a button by its
 * name and clicks it, so scripted choices take the same path as real ones. The canvas's name tells
 * whether a sheet is open.
 */
#include "app/shop/PurchaseSheet.h"

#include <memory>

#include "app/Look.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/ui/widgets/Button.h"

namespace tangle::shop {

using host::ui::Placement;
using host::ui::Ui;

// The names tie Open to Press: a button is created and looked up with the same one, so change them
// only here.
const char* PurchaseSheet::ButtonName(StoreAnswer answer) {
    switch (answer) {
    case StoreAnswer::Buy:
        return "Buy";
    case StoreAnswer::PayLater:
        return "PayLater";
    case StoreAnswer::Decline:
        return "DeclinedCard";
    case StoreAnswer::Cancel:
        return "Cancel";
    }
    return "Cancel";
}

bool PurchaseSheet::IsOpen() {
    return host::GameObject::Find(ObjectName) != nullptr;
}

void PurchaseSheet::Open(const SheetRequest& request, std::function<void(StoreAnswer)> answer) {
    if (host::GameObject* old = host::GameObject::Find(ObjectName))
        host::Engine::Current().Destroy(old);
    auto canvas = Ui::Canvas(ObjectName, SortingOrder);
    host::GameObject* root = canvas->gameObject();
    // Keeps the sheet through a scene change, so the purchase can still be answered.
    host::Engine::Current().DontDestroyOnLoad(root);
    Ui::Panel(root, "Dimmer", Placement::Fill(), look::Dim);
    auto card =
        look::Card(root, "Card", Placement::At({0.5f, 0.22f}, {980, 760}), look::CardColor, 36);
    host::GameObject* c = card->gameObject();
    Ui::Label(c, "Store", Placement::At({0.5f, 0.9f}, {900, 60}), "Desktop Store", 34);
    Ui::Label(c, "Title", Placement::At({0.5f, 0.78f}, {900, 80}), request.title, 52).Bold();
    Ui::Label(c, "Price", Placement::At({0.5f, 0.66f}, {900, 70}), request.formattedPrice, 48)
        .Tint(look::Gold);
    // The four handlers point to one callback; with a copy each, one press could not disarm the
    // others.
    auto shared = std::make_shared<std::function<void(StoreAnswer)>>(std::move(answer));
    auto choose = [shared](StoreAnswer a) {
        return [shared, a] {
            if (host::GameObject* sheet = host::GameObject::Find(ObjectName))
                host::Engine::Current().Destroy(sheet);
            // The callback is taken out before it runs, so after Buy a later press on Cancel finds
            // it empty and sends nothing.
            if (auto reply = std::exchange(*shared, nullptr)) reply(a);
        };
    };
    look::RaisedButton(c, ButtonName(StoreAnswer::Buy), Placement::At({0.5f, 0.48f}, {760, 110}),
                       look::Green, "Buy")
        .OnClick(choose(StoreAnswer::Buy));
    look::RaisedButton(c, ButtonName(StoreAnswer::PayLater),
                       Placement::At({0.27f, 0.3f}, {400, 96}), look::Blue, "Pay later", 38)
        .OnClick(choose(StoreAnswer::PayLater));
    look::RaisedButton(c, ButtonName(StoreAnswer::Decline), Placement::At({0.73f, 0.3f}, {400, 96}),
                       look::Orange, "Declined card", 38)
        .OnClick(choose(StoreAnswer::Decline));
    look::RaisedButton(c, ButtonName(StoreAnswer::Cancel), Placement::At({0.5f, 0.12f}, {520, 90}),
                       look::Slate, "Cancel", 38)
        .OnClick(choose(StoreAnswer::Cancel));
}

bool PurchaseSheet::Press(StoreAnswer answer) {
    host::GameObject* sheet = host::GameObject::Find(ObjectName);
    if (!sheet) return false;
    for (auto* button : sheet->GetComponentsInChildren<host::ui::Button>(true))
        if (button->gameObject()->name() == ButtonName(answer)) return button->Click();
    // Reached when no button has that name; otherwise the result is whatever Click returns.
    return false;
}

} // namespace tangle::shop
