/*
 * Builds the whole sign-in view in code for a root that has no card yet: the card with its
 * agreement row and button, and the hidden popup for legal documents. The object names and their
 * nesting are a contract with LoginGateway::FindReferences, which looks them up by path, so a
 * rename must be made in both places. Texts are left empty here because the gateway fills them in,
 * along with most of the colours.
 */
#include "bus/login/LoginGatewayTemplate.h"

#include "bus/login/LoginGateway.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/layout/ContentSizeFitter.h"
#include "host/ui/layout/LayoutElement.h"
#include "host/ui/layout/LayoutGroup.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/ScrollRect.h"

namespace Bus {

namespace {

using host::ui::Placement;
using host::ui::TextAnchor;
using host::ui::Ui;

using Colors = LoginGatewayColors;

host::ui::Text* RowText(host::GameObject* row, const char* name, int fontSize) {
    return Ui::Label(row, name, Placement::At({0.5f, 0.5f}, {10, 40}), "", fontSize,
                     TextAnchor::MiddleCenter, Colors::SecondaryInk);
}

// The face is transparent, so only text and underline show. The LayoutElement is added empty;
// SetLinkButtonState writes the measured label size into it.
void Link(host::GameObject* row, const char* name) {
    host::ui::Button* link = Ui::Button(row, name, Placement::At({0.5f, 0.5f}, {120, 36}), "", {},
                                        host::Color{1, 1, 1, 0}, 0);
    host::GameObject* g = link->gameObject();
    g->AddComponent<host::ui::LayoutElement>();
    Ui::Label(g, "Text", Placement::Fill(), "", 24);
    // Offsets from -1 to 0 at the bottom edge give a line one unit high just below the link.
    Ui::Panel(g, "Underline", Placement::Stretch({0, 0}, {1, 0}, {0, -1}, {0, 0}));
}

} // namespace

void BuildLoginGatewayFallback(host::GameObject* root) {
    // The card alone decides. A root that has one gets nothing from here, the popup included.
    if (root->transform()->Find("Card")) return;
    host::ui::RectTransform::Of(root);
    if (!root->GetComponent<host::ui::Image>()) root->AddComponent<host::ui::Image>();

    host::GameObject* card =
        Ui::Panel(root, "Card", Placement::At({0.5f, 0.5f}, {760, 500}))->gameObject();
    Ui::Label(card, "Title", Placement::At({0.5f, 0.87f}, {680, 60}), "", 40);
    host::ui::Text* description =
        Ui::Label(card, "Description", Placement::At({0.5f, 0.69f}, {680, 100}), "", 24);
    // A description taller than its 100 units runs on instead of being cut off.
    description->verticalOverflow = host::ui::VerticalWrapMode::Overflow;

    host::ui::RectTransform* rowRect =
        Ui::Element(card, "AgreementRow", Placement::At({0.5f, 0.47f}, {600, 44}));
    host::GameObject* row = rowRect->gameObject();
    auto* layout = row->AddComponent<host::ui::HorizontalLayoutGroup>();
    layout->spacing = 8;
    layout->childAlignment = TextAnchor::MiddleCenter;
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = false;
    auto* fitter = row->AddComponent<host::ui::ContentSizeFitter>();
    // The row becomes as wide as its content, and since it is anchored at its centre, the group
    // stays centred whatever the language.
    fitter->horizontalFit = host::ui::ContentSizeFitter::FitMode::PreferredSize;
    host::ui::Button* toggle =
        Ui::Button(row, "AgreementToggle", Placement::At({0.5f, 0.5f}, {36, 36}), "", {},
                   host::Color::White(), 0);
    auto* toggleSize = toggle->gameObject()->AddComponent<host::ui::LayoutElement>();
    // With the minimum equal to the preferred size, long texts in the row cannot squeeze the box.
    toggleSize->preferredWidth = toggleSize->minWidth = 36;
    toggleSize->preferredHeight = toggleSize->minHeight = 36;
    Ui::Label(toggle->gameObject(), "Checkmark", Placement::Fill(), "", 26);
    // The children are created in reading order, which is the order the layout group places them
    // in.
    RowText(row, "AgreementPrefix", 24);
    Link(row, "TermsLink");
    RowText(row, "AgreementConnector", 24);
    Link(row, "PrivacyLink");

    host::ui::Button* signIn =
        Ui::Button(card, "GoogleSignInButton", Placement::At({0.5f, 0.27f}, {560, 88}), "", {},
                   host::Color::White(), 0);
    Ui::Label(signIn->gameObject(), "ButtonText", Placement::Fill(), "", 30);
    Ui::Label(card, "Status", Placement::At({0.5f, 0.09f}, {680, 44}), "", 22);

    // Created after the card, so it is drawn over it.
    host::ui::Button* overlay =
        Ui::Button(root, "LegalPopupOverlay", Placement::Fill(), "", {}, host::Color::White(), 0);
    host::GameObject* popup = overlay->gameObject();
    Ui::Label(popup, "TapHint", Placement::At({0.5f, 0.04f}, {800, 40}), "", 22);
    host::GameObject* popupCard =
        Ui::Panel(popup, "PopupCard", Placement::At({0.5f, 0.5f}, {820, 1080}))->gameObject();
    host::GameObject* header =
        Ui::Element(popupCard, "Header", Placement::Stretch({0, 1}, {1, 1}, {32, -150}, {-32, -16}))
            ->gameObject();
    Ui::Label(header, "Title", Placement::Stretch({0, 0.45f}, {1, 1}), "", 32,
              TextAnchor::MiddleCenter, Colors::Ink)
        .Bold();
    Ui::Label(header, "Meta", Placement::Stretch({0, 0}, {1, 0.45f}), "", 20,
              TextAnchor::MiddleCenter, Colors::SecondaryInk);
    // The top offset of -160 leaves 10 units below the header, which ends at -150. On a card of
    // 820 x 1080 the scroll area is 772 x 896.
    host::ui::ScrollRect* scroll = Ui::ScrollView(
        popupCard, "ScrollView", Placement::Stretch({0, 0}, {1, 1}, {24, 24}, {-24, -160}), 6);
    if (auto* column = scroll->content->GetComponent<host::ui::VerticalLayoutGroup>()) {
        column->padding = {20, 20, 20, 20};
        column->childForceExpandWidth = true;
    }
    // Stays hidden until OpenLegalDocument activates it.
    popup->SetActive(false);
}

} // namespace Bus
