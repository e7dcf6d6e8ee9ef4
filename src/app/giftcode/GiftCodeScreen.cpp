// The gift-code screen the view builds for itself when its template lacks the input field or
// a button: a dimmed screen with a card holding the title, the field, the status line and the
// claim and close buttons.
#include "app/giftcode/GiftCodeView.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/InputField.h"

namespace tangle {

namespace {

using host::Color;
using host::ui::Placement;
using host::ui::Ui;

constexpr host::Vec2 BuiltCentre{0.5f, 0.5f};
constexpr Color ButtonColor{0.22f, 0.45f, 0.82f, 1};

host::ui::Button* BuiltButton(host::GameObject* card, const char* name, const char* caption,
                              float x) {
    auto button = Ui::Button(card, name, Placement::At(BuiltCentre, {180, 56}, {x, -130}), caption,
                             {}, ButtonColor, 24);
    if (auto* label = button->transform()->Find("Text"))
        Placement::At(BuiltCentre, {150, 40})
            .ApplyTo(host::ui::RectTransform::Of(label->gameObject()));
    return button.get();
}

} // namespace

void GiftCodeView::BuildScreen() {
    host::GameObject* root = gameObject();
    Placement::Fill().ApplyTo(host::ui::RectTransform::Of(root));
    auto* dim = root->GetComponent<host::ui::Image>();
    if (!dim) dim = root->AddComponent<host::ui::Image>();
    dim->color = Color(0, 0, 0, 0.65f); // dims the game behind and catches touches

    auto card =
        Ui::Panel(root, "Card", Placement::At(BuiltCentre, {760, 420}), Color(0.12f, 0.14f, 0.2f));
    Ui::Label(card, "Title", Placement::At({0.5f, 0.82f}, {500, 60}), "Gift Code", 40);
    auto input = Ui::InputField(card, "Input", Placement::At({0.5f, 0.58f}, {560, 64}), "", 26);
    if (auto* frame = input->GetComponent<host::ui::Image>()) frame->color = Color(1, 1, 1, 0.08f);
    if (host::ui::Text* shown = input->textComponent.get()) {
        shown->color = Color::White();
        Placement::At(BuiltCentre, {520, 40}).ApplyTo(shown->rectTransform());
    }
    statusText = Ui::Label(card, "Status", Placement::At({0.5f, 0.34f}, {620, 80}), "", 22).get();
    giftCodeInput = input.get();
    claimButton = BuiltButton(card, "ClaimButton", "Claim", -120);
    closeButton = BuiltButton(card, "CloseButton", "Close", 120);
    screenBuilt = true;
}

} // namespace tangle
