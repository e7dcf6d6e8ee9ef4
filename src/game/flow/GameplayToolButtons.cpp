// The tool buttons' badges, price tags and the revive button: binding, refreshing, and the
// run-time completion of parts a screen template lacks (copied from the sibling button).
#include <string>

#include "game/economy/ItemInventoryManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/GameplayToolManager.h"
#include "host/engine/Engine.h"
#include "host/ui/layout/LayoutGroup.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"

namespace tangle {

namespace {

constexpr int BadgeFontSize = 28;
constexpr int ReviveLabelFontSize = 56;
constexpr int RevivePriceFontSize = 26;
constexpr const char* PriceIconName = "PriceIcon";
constexpr const char* PriceTextName = "PriceText";
const std::string ShufflePrice = std::to_string(GameplayToolConfig::ShuffleItemCost);
const std::string ForceCollectPrice = std::to_string(GameplayToolConfig::ForceCollectItemCost);
const std::string RevivePrice = std::to_string(GameplayToolConfig::ReviveCost);

// Looks one level down and returns the first match; a part nested deeper does not count as
// present.
host::GameObject* DirectChild(host::GameObject* parent, const std::string& name) {
    if (!parent) return nullptr;
    for (host::Transform* child : parent->transform()->children())
        if (child->gameObject()->name() == name) return child->gameObject();
    return nullptr;
}

// A copy of a live object under parent, keeping its local placement and its name.
host::GameObject* CopyUnder(host::GameObject* original, host::GameObject* parent) {
    host::GameObject* copy =
        parent->engine().Instantiate(host::Template(original), parent->transform());
    // The name has to be restored because DirectChild finds parts by name: under another name the
    // copy would be missed and a further one added at the next refresh.
    if (copy) copy->SetName(original->name());
    return copy;
}

void SetButtonVisible(host::ui::Button* button, bool visible) {
    if (button) button->gameObject()->SetActive(visible);
}

void SetButtonInteractable(host::ui::Button* button, bool interactable) {
    if (button) button->interactable = interactable;
}

} // namespace

void GameplayToolManager::BindButtons() {
    // The listeners hold a Ref, so a click that arrives after this manager is gone does nothing.
    // Each call adds listeners, so binding the same buttons twice would run a handler twice per
    // click.
    host::Ref<GameplayToolManager> self(this);
    if (shuffleToolButton)
        shuffleToolButton->onClick.AddListener([self] {
            if (self) self->OnShuffleButtonClick();
        });
    if (forceCollectToolButton)
        forceCollectToolButton->onClick.AddListener([self] {
            if (self) self->OnForceCollectButtonClick();
        });
    if (reviveButton)
        reviveButton->onClick.AddListener([self] {
            if (self) self->OnReviveButtonClick();
        });
}

void GameplayToolManager::SetPriceLabels() {
    if (shufflePriceText) shufflePriceText->text = ShufflePrice;
    if (forceCollectPriceText) forceCollectPriceText->text = ForceCollectPrice;
}

void GameplayToolManager::SetToolButtonsVisible(bool visible) {
    SetButtonVisible(shuffleToolButton.get(), visible);
    SetButtonVisible(forceCollectToolButton.get(), visible);
}

void GameplayToolManager::SetToolButtonsInteractable(bool interactable) {
    SetButtonInteractable(shuffleToolButton.get(), interactable);
    SetButtonInteractable(forceCollectToolButton.get(), interactable);
}

void GameplayToolManager::UpdateToolButtonUI() {
    ItemInventoryManager* items = items_.get();
    if (!items) return;
    RepairToolButtonUI();
    int shuffles = items->GetItemCount(GameplayToolConfig::ItemShuffleKey);
    RefreshBadge(shuffleCountBadge.get(), shuffleCountText, shuffles);
    if (shufflePriceRoot) shufflePriceRoot->SetActive(shuffles == 0);
    int collects = items->GetItemCount(GameplayToolConfig::ItemForceCollectKey);
    RefreshBadge(forceCollectCountBadge.get(), forceCollectCountText, collects);
    if (forceCollectPriceRoot) forceCollectPriceRoot->SetActive(collects == 0);
}

void GameplayToolManager::RefreshBadge(host::GameObject* badgeObject,
                                       host::Ref<host::ui::Text>& badgeText, int count) {
    if (badgeObject) badgeObject->SetActive(count > 0);
    // The hidden badge keeps its old text, which is overwritten before the badge is shown with a
    // new count.
    if (count <= 0) return;
    // badgeText refers to the manager's own field, so a text found here is remembered for later
    // refreshes.
    if (!badgeText && badgeObject)
        badgeText = badgeObject->GetComponentInChildren<host::ui::Text>(true);
    if (!badgeText) return;
    badgeText->gameObject()->SetActive(true);
    // The number lies over the button and must not catch the taps meant for it.
    badgeText->raycastTarget = false;
    badgeText->text = std::to_string(count);
}

// Runs at each refresh and can be repeated, since parts that exist are kept and not copied again.
// The two badges serve as templates for each other, while the force-collect price tag is the model
// for both the shuffle and the revive price.
void GameplayToolManager::RepairToolButtonUI() {
    EnsureBadgeText(shuffleCountBadge.get(), forceCollectCountBadge.get(), shuffleCountText);
    EnsureBadgeText(forceCollectCountBadge.get(), shuffleCountBadge.get(), forceCollectCountText);
    EnsurePriceContent(shufflePriceRoot.get(), forceCollectPriceRoot.get(), shufflePriceText,
                       ShufflePrice);
    // Target and template are the same here, so nothing can be copied; the call just binds the
    // existing label again and writes its price.
    EnsurePriceContent(forceCollectPriceRoot.get(), forceCollectPriceRoot.get(),
                       forceCollectPriceText, ForceCollectPrice);
    EnsureReviveButtonUI();
}

bool GameplayToolManager::IsTextInsideBadge(const host::ui::Text* text,
                                            const host::GameObject* badge) {
    if (!text || !badge) return false;
    // Climbs from the text towards the root. A text on a child of the badge matches at the second
    // step, and one on the badge object itself at the first.
    for (const host::Transform* t = text->transform(); t; t = t->parent())
        if (t == badge->transform()) return true;
    return false;
}

host::ui::Text* GameplayToolManager::FindBadgeText(host::GameObject* badge) const {
    if (!badge) return nullptr;
    for (host::ui::Text* text : badge->GetComponentsInChildren<host::ui::Text>(true))
        if (text->gameObject() != badge) return text;
    return nullptr;
}

void GameplayToolManager::EnsureBadgeText(host::GameObject* targetBadge,
                                          host::GameObject* templateBadge,
                                          host::Ref<host::ui::Text>& targetText) {
    if (!targetBadge || !templateBadge) return;
    // A bound text that sits outside this badge, for example in the sibling's, is dropped. If the
    // badge has none of its own the field becomes null, and the steps below supply one.
    if (!IsTextInsideBadge(targetText.get(), targetBadge)) targetText = FindBadgeText(targetBadge);
    if (targetText) return;
    // Copying the sibling's text comes before creating one, because the copy brings the look and
    // placement of the screen's own design with it.
    if (templateBadge != targetBadge) {
        if (host::ui::Text* model = FindBadgeText(templateBadge)) {
            if (host::GameObject* copy = CopyUnder(model->gameObject(), targetBadge)) {
                targetText = copy->GetComponent<host::ui::Text>();
                if (targetText) return;
            }
        }
    }
    targetText = CreateBadgeText(targetBadge);
}

host::ui::Text* GameplayToolManager::CreateBadgeText(host::GameObject* parent) {
    auto* object = host::GameObject::Create("CountText", parent->transform());
    auto* rect = host::ui::RectTransform::Of(object);
    // Anchors at opposite corners with zero offsets stretch the text over the whole badge, and the
    // centred alignment then puts the number in its middle.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    auto* text = object->AddComponent<host::ui::Text>();
    text->font = host::ui::Text::DefaultFont;
    text->fontSize = BadgeFontSize;
    text->alignment = host::ui::TextAnchor::MiddleCenter;
    text->color = host::Color(1, 1, 1, 1);
    text->raycastTarget = false;
    // Stays empty until RefreshBadge writes the count.
    text->text = "";
    return text;
}

void GameplayToolManager::EnsurePriceContent(host::GameObject* targetPriceRoot,
                                             host::GameObject* templatePriceRoot,
                                             host::Ref<host::ui::Text>& targetPriceText,
                                             const std::string& priceText) {
    if (!targetPriceRoot || !templatePriceRoot) return;
    // Icon and text are checked one by one, so a tag that lacks just its icon gets the icon and
    // keeps its own text. A part that the template lacks too is left out.
    for (const char* name : {PriceIconName, PriceTextName}) {
        if (DirectChild(targetPriceRoot, name)) continue;
        if (host::GameObject* model = DirectChild(templatePriceRoot, name))
            CopyUnder(model, targetPriceRoot);
    }
    // The direct child takes precedence over a label bound earlier. Without such a child the
    // earlier binding stays and still receives the price.
    if (host::GameObject* label = DirectChild(targetPriceRoot, PriceTextName))
        targetPriceText = label->GetComponent<host::ui::Text>();
    // Needed after a copy as well, since the copied label still shows the template's price.
    if (targetPriceText) targetPriceText->text = priceText;
}

void GameplayToolManager::EnsureReviveButtonUI() {
    // The force-collect price tag is the source of missing price parts; without it the button is
    // left as it is.
    if (!reviveButton || !forceCollectPriceRoot) return;
    host::GameObject* button = reviveButton->gameObject();
    if (host::GameObject* labelObject = DirectChild(button, "Label")) {
        if (auto* label = labelObject->GetComponent<host::ui::Text>()) {
            labelObject->SetActive(true);
            label->text = "Revive";
            label->fontSize = ReviveLabelFontSize;
            label->fontStyle = host::ui::FontStyle::Bold;
            label->alignment = host::ui::TextAnchor::MiddleCenter;
            label->raycastTarget = false;
            label->color = host::Color(1, 1, 1, 1);
        }
    }
    if (host::GameObject* priceRoot = DirectChild(button, "PriceRoot")) {
        if (auto* layout = priceRoot->GetComponent<host::ui::HorizontalLayoutGroup>()) {
            layout->childAlignment = host::ui::TextAnchor::MiddleCenter;
            // With size control and expansion off, the icon and the price keep their own sizes and
            // sit together in the centre.
            layout->childControlWidth = false;
            layout->childControlHeight = false;
            layout->childForceExpandWidth = false;
            layout->childForceExpandHeight = false;
            layout->spacing = 0;
        }
        EnsureRevivePriceChildren(priceRoot, forceCollectPriceRoot.get(), RevivePrice);
    }
    // Hides an icon or price placed straight on the button. Those under PriceRoot are one level
    // deeper and stay visible, so the price is not shown twice.
    HideDirectReviveChildren(PriceIconName);
    HideDirectReviveChildren(PriceTextName);
}

void GameplayToolManager::EnsureRevivePriceChildren(host::GameObject* targetRoot,
                                                    host::GameObject* templateRoot,
                                                    const std::string& priceText) {
    if (!targetRoot || !templateRoot) return;
    // Gives the existing child, else a copy of the template's, else null, which the callers below
    // skip.
    auto childOrCopy = [&](const char* name) {
        host::GameObject* child = DirectChild(targetRoot, name);
        if (!child)
            if (host::GameObject* model = DirectChild(templateRoot, name))
                child = CopyUnder(model, targetRoot);
        return child;
    };
    if (host::GameObject* icon = childOrCopy(PriceIconName))
        if (auto* image = icon->GetComponent<host::ui::Image>()) image->raycastTarget = false;
    if (host::GameObject* label = childOrCopy(PriceTextName)) {
        if (auto* text = label->GetComponent<host::ui::Text>()) {
            // Text and style are set at each refresh, because a copied label arrives with the
            // force-collect price and that tag's font size.
            text->text = priceText;
            text->fontSize = RevivePriceFontSize;
            text->alignment = host::ui::TextAnchor::LowerCenter;
            text->raycastTarget = false;
        }
    }
}

void GameplayToolManager::HideDirectReviveChildren(const std::string& childName) {
    if (!reviveButton) return;
    // Goes through all direct children, unlike DirectChild, so duplicates of the name are hidden
    // too. They are switched off and not destroyed, which leaves the child list unchanged during
    // the loop.
    for (host::Transform* child : reviveButton->gameObject()->transform()->children())
        if (child->gameObject()->name() == childName) child->gameObject()->SetActive(false);
}

} // namespace tangle
