// The gift-code screen's template in the game's look: a dimmed screen with a card holding the
// title, the code field, the status line and the claim and close buttons, named as
// GiftCodeView finds them.
#include "app/Look.h"
#include "app/giftcode/GiftCodeView.h"
#include "host/engine/Engine.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/InputField.h"

namespace tangle {

namespace {

using host::Vec2;
using host::ui::Placement;
using host::ui::Ui;

constexpr Vec2 GiftCardCentre{0.5f, 0.5f};
// Codes are short; a longer text is no code.
constexpr int CodeCharacterLimit = 64;

void BuildGiftCodePanel(host::GameObject& root) {
    Placement::Fill().ApplyTo(host::ui::RectTransform::Of(&root));
    Ui::Panel(&root, "Backdrop", Placement::Fill(), look::Dim);
    auto card =
        look::Card(&root, "Card", Placement::At(GiftCardCentre, {880, 780}), look::CardColor, 48);
    auto header = look::Card(card, "Header", Placement::At({0.5f, 1}, {820, 150}, {0, -105}),
                             look::CardHeader, 36);
    Ui::Label(header, "Title", Placement::Fill(), "Gift Code", look::type::Title).Bold();

    auto field =
        Ui::InputField(card, "CodeField", Placement::At(GiftCardCentre, {720, 120}, {0, 110}),
                       "Type your code", 52);
    field->characterLimit = CodeCharacterLimit;
    if (auto* frame = field->GetComponent<host::ui::Image>()) frame->color = look::White;

    Ui::Label(card, "Status", Placement::At(GiftCardCentre, {760, 110}, {0, -30}), "", 40,
              host::ui::TextAnchor::MiddleCenter, look::Gold)
        .Bold();
    auto buttons =
        Ui::Element(card, "Buttons", Placement::At(GiftCardCentre, {760, 300}, {0, -220}));
    look::RaisedButton(buttons, "ClaimBtn", Placement::At(GiftCardCentre, {600, 130}, {0, 60}),
                       look::Green, "Claim", 56);
    look::RaisedButton(buttons, "CloseBtn", Placement::At(GiftCardCentre, {600, 110}, {0, -90}),
                       look::Slate, "Close", 52);
}

} // namespace

void EnsureGiftCodeTemplate() {
    host::Engine& engine = host::Engine::Current();
    if (!engine.HasTemplate(GiftCodeView::ResourcePath))
        engine.RegisterTemplate(GiftCodeView::ResourcePath, BuildGiftCodePanel);
}

} // namespace tangle
