/*
 * Drives the sign-in screen: a card with the sign-in button and an agreement row, and a popup that
 * shows the legal documents. FindReferences fills the references by object path,
 * ConfigureVisualStyle and ApplyStaticCopy dress what was found, and UpdateAgreementUi and
 * UpdateSignInInteractivity turn the state into what can be pressed. That state is legalBundle,
 * agreementAccepted, isBusy and the two client policy flags, so a method that changes one of them
 * must run the matching update. A sign-in tap passes the busy, document and agreement checks
 * before the callback given to Show runs.
 */
#include "bus/login/LoginGateway.h"

#include <algorithm>
#include <cmath>

#include "bus/config/LoginLegalConsentStore.h"
#include "bus/login/LegalDocumentRenderer.h"
#include "bus/login/LegalText.h"
#include "bus/login/LoginGatewayTemplate.h"
#include "bus/login/ScrollPositionBar.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "bus/views/TopLayerView.h"
#include "bus/views/ViewManager.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/layout/ContentSizeFitter.h"
#include "host/ui/layout/LayoutElement.h"
#include "host/ui/layout/LayoutGroup.h"
#include "host/ui/layout/LayoutRebuilder.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/ScrollRect.h"

namespace Bus {

namespace {

using C = LoginGatewayColors;
using GatewaySlot = host::InstanceSlot<LoginGateway>;
// Used by DocumentFont when the title label is missing or names no font.
constexpr const char* RuntimeFont = "LegacyRuntime.ttf";

// Goes down one name at a time: "Card/Title" looks up "Card" under the root and then "Title" under
// that. A missing step ends the walk with null, and a null root gives null too, so callers need
// only test the result.
host::GameObject* FindPath(host::GameObject* root, const std::string& path) {
    host::Transform* at = root ? root->transform() : nullptr;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        at = at->Find(
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at ? at->gameObject() : nullptr;
}

template <class T> T* At(host::GameObject* root, const std::string& path) {
    host::GameObject* g = FindPath(root, path);
    return g ? g->GetComponent<T>() : nullptr;
}

// Fills only an empty reference. FindReferences can therefore run again before each use without
// replacing what is already bound.
template <class T> void Bind(host::Ref<T>& ref, host::GameObject* root, const std::string& path) {
    if (!ref) ref = At<T>(root, path);
}

std::string Localized(const char* key) {
    return ConfigCtrl::GetStringByKey(key);
}

void SetText(host::ui::Text* label, const std::string& text) {
    if (label) label->text = text;
}

// A null entry matches no type, and a missing type is compared as empty text, so neither is taken
// for a known kind.
bool TypeIs(const std::optional<LoginLegalDocumentData>& document, const char* type) {
    return document && EqualsIgnoreCase(StrOrEmpty(document->document_type), type);
}

// The document of `type`, else the entry at `fallbackIndex` unless that one is typed as the
// other kind (a bundle with only a privacy policy has no terms).
const LoginLegalDocumentData* PickDocument(const LegalBundle& bundle, const char* type,
                                           const char* otherType, size_t fallbackIndex) {
    // The result points into the bundle and must not be kept after the bundle is replaced.
    if (!bundle || !bundle->documents) return nullptr;
    const auto& documents = *bundle->documents;
    // A type match wins wherever it stands in the list. The index counts only when no entry has
    // the type: with two untyped documents, the first serves as terms and the second as privacy
    // policy, while a single untyped one serves as terms only.
    for (const auto& document : documents)
        if (TypeIs(document, type)) return &*document;
    if (fallbackIndex < documents.size() && documents[fallbackIndex] &&
        !TypeIs(documents[fallbackIndex], otherType))
        return &*documents[fallbackIndex];
    return nullptr;
}

// Scale that fits a design size within the root, less margins, never above 1.
float FitScale(host::Vec2 root, host::Vec2 design, host::Vec2 margins) {
    // The tighter axis decides. A root of 1000 x 800 with margins of 50 and a design of 800 x 1000
    // gives 900/800 = 1.125 and 700/1000 = 0.7, so the scale is 0.7. The inner max keeps the scale
    // above zero when the margins are larger than the root.
    return std::min({1.f, std::max(root.x - 2 * margins.x, 1.f) / design.x,
                     std::max(root.y - 2 * margins.y, 1.f) / design.y});
}

// The rect keeps its design size and is shrunk by scale alone, so the children keep their design
// coordinates at each screen size. The centred pivot makes it shrink evenly toward the middle.
void PlaceScaled(host::ui::RectTransform* rect, host::Vec2 design, float scale) {
    if (!rect) return;
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta(design);
    rect->transform()->SetLocalScale({scale, scale, 1});
}

} // namespace

LoginGateway* LoginGateway::Instance() {
    return GatewaySlot::Current();
}

// Returns the registered gateway even while it is hidden, so callers still need Show. The
// component is added when the loaded view does not carry one.
LoginGateway* LoginGateway::EnsureInstance() {
    if (LoginGateway* existing = Instance()) return existing;
    ViewManager::RegisterClearedViewOf<LoginGateway>();
    host::ui::Ui::EnsureEventSystem();
    host::GameObject* view = ViewManager::LoadViewObj(ResourcePath, SortingOrder);
    LoginGateway* gateway = view->GetComponent<LoginGateway>();
    if (!gateway) gateway = view->AddComponent<LoginGateway>();
    return gateway;
}

// The order matters: references come first because the later steps skip whatever is unbound, and
// ConfigureVisualStyle sets the underline images that ApplyStaticCopy then shows or hides. Hide
// comes last, so the view starts out invisible but fully set up.
void LoginGateway::Awake() {
    GatewaySlot::Set(engine(), this);
    FindReferences();
    ForceLayout();
    ConfigureVisualStyle();
    ApplyStaticCopy();
    BindButtons();
    ApplyResponsiveLayout();
    Hide();
}

void LoginGateway::Start() {
    ApplyResponsiveLayout();
}

// Compares against the size stored by the last layout, so the cards are placed again only when the
// root size has changed.
void LoginGateway::Update() {
    if (rootRect && rootRect->rect().size() != lastRootSize) ApplyResponsiveLayout();
}

void LoginGateway::OnDestroy() {
    GatewaySlot::Release(engine(), this);
}

void LoginGateway::ForceLayout() {
    if (rootRect) host::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rootRect.get());
}

void LoginGateway::FindReferences() {
    host::GameObject* root = gameObject();
    // Runs before the lookups so that the paths below exist even when the view came without a
    // card. It returns at once if there is one.
    BuildLoginGatewayFallback(root);
    if (!panel) panel = root;
    if (!rootRect) rootRect = host::ui::RectTransform::Of(root);
    Bind(rootImage, root, "");
    // The empty path above reaches Find as one empty name. If that yields nothing, the image is
    // read from the root directly.
    if (!rootImage) rootImage = root->GetComponent<host::ui::Image>();
    Bind(cardRect, root, "Card");
    Bind(cardImage, root, "Card");
    Bind(titleText, root, "Card/Title");
    Bind(descriptionText, root, "Card/Description");
    Bind(signInButton, root, "Card/GoogleSignInButton");
    Bind(signInButtonImage, root, "Card/GoogleSignInButton");
    Bind(signInButtonText, root, "Card/GoogleSignInButton/ButtonText");
    Bind(statusText, root, "Card/Status");
    Bind(agreementRowRect, root, "Card/AgreementRow");
    Bind(agreementRowLayout, root, "Card/AgreementRow");
    Bind(agreementToggleButton, root, "Card/AgreementRow/AgreementToggle");
    Bind(agreementToggleImage, root, "Card/AgreementRow/AgreementToggle");
    Bind(agreementCheckmarkText, root, "Card/AgreementRow/AgreementToggle/Checkmark");
    Bind(agreementPrefixText, root, "Card/AgreementRow/AgreementPrefix");
    Bind(agreementConnectorText, root, "Card/AgreementRow/AgreementConnector");
    Bind(termsLinkButton, root, "Card/AgreementRow/TermsLink");
    Bind(termsLinkImage, root, "Card/AgreementRow/TermsLink");
    Bind(termsLinkRect, root, "Card/AgreementRow/TermsLink");
    Bind(termsLinkText, root, "Card/AgreementRow/TermsLink/Text");
    Bind(privacyLinkButton, root, "Card/AgreementRow/PrivacyLink");
    Bind(privacyLinkImage, root, "Card/AgreementRow/PrivacyLink");
    Bind(privacyLinkRect, root, "Card/AgreementRow/PrivacyLink");
    Bind(privacyLinkText, root, "Card/AgreementRow/PrivacyLink/Text");
    if (!legalPopupOverlay) legalPopupOverlay = FindPath(root, "LegalPopupOverlay");
    Bind(legalPopupOverlayImage, root, "LegalPopupOverlay");
    // The overlay itself carries the closing button, so this path is the same as that of the
    // overlay object and its image.
    Bind(legalPopupCloseButton, root, "LegalPopupOverlay");
    Bind(legalPopupTapHintText, root, "LegalPopupOverlay/TapHint");
    Bind(legalPopupCardRect, root, "LegalPopupOverlay/PopupCard");
    Bind(legalPopupCardImage, root, "LegalPopupOverlay/PopupCard");
    Bind(legalPopupTitleText, root, "LegalPopupOverlay/PopupCard/Header/Title");
    Bind(legalPopupMetaText, root, "LegalPopupOverlay/PopupCard/Header/Meta");
    Bind(legalPopupScrollRect, root, "LegalPopupOverlay/PopupCard/ScrollView");
    Bind(legalPopupScrollImage, root, "LegalPopupOverlay/PopupCard/ScrollView");
    if (!legalPopupContentRoot)
        legalPopupContentRoot =
            FindPath(root, "LegalPopupOverlay/PopupCard/ScrollView/Viewport/Content");
}

void LoginGateway::ConfigureVisualStyle() {
    if (rootImage) rootImage->color = C::PageScrim;
    if (cardImage) cardImage->color = C::Surface;
    if (titleText) titleText->color = C::Ink;
    if (descriptionText) descriptionText->color = C::SecondaryInk;
    if (statusText) statusText->color = C::Status;
    // Keeps the label at its set font size instead of letting it be resized to fit.
    if (signInButtonText) signInButtonText->resizeTextForBestFit = false;
    if (legalPopupOverlayImage) legalPopupOverlayImage->color = {0, 0, 0, 0.56f};
    if (legalPopupCardImage) legalPopupCardImage->color = C::Surface;
    if (legalPopupScrollImage) {
        legalPopupScrollImage->color = C::SurfaceSecondary;
        legalPopupScrollImage->type = host::ui::Image::Type::Sliced;
    }
    if (legalPopupScrollRect) {
        legalPopupScrollRect->scrollSensitivity = 18;
        // A long document shows where the reader is in it.
        if (!legalPopupScrollRect->gameObject()->GetComponent<ScrollPositionBar>())
            ScrollPositionBar::AddTo(*legalPopupScrollRect);
    }
    if (agreementToggleImage) agreementToggleImage->type = host::ui::Image::Type::Sliced;
    if (agreementCheckmarkText) agreementCheckmarkText->fontStyle = host::ui::FontStyle::Bold;
    for (host::ui::Image* link : {termsLinkImage.get(), privacyLinkImage.get()}) {
        if (!link) continue;
        // The sprite has to be saved before the next line clears it, because the underlines are
        // drawn with it. Later calls find the links already cleared and keep the saved one.
        if (linkUnderlineSprite.empty()) linkUnderlineSprite = link->sprite;
        link->sprite.clear();
        link->color = {0, 0, 0, 0};
        // The link's image is fully transparent but still has to take the taps for its button.
        link->raycastTarget = true;
    }
    // Finds or creates the line under a link and remembers it. Once the image is set, further
    // calls leave it alone, which matters because ConfigureVisualStyle runs again on each Show and
    // each opened document.
    auto underline = [&](host::ui::Button* link, host::Ref<host::ui::Image>& image) {
        if (!link || image) return;
        host::GameObject* line = FindPath(link->gameObject(), "Underline");
        if (!line) {
            line = host::GameObject::Create("Underline", link->transform());
            line->transform()->SetSiblingIndex(0);
        }
        auto* rect = host::ui::RectTransform::Of(line);
        rect->SetAnchors({0, 0}, {1, 0});
        rect->SetPivot({0.5f, 0.5f});
        // Anchored along the bottom edge with a height of 1 and a centred pivot, an offset of -0.5
        // puts the line from -1 to 0, directly below the link and as wide as it.
        rect->SetAnchoredPosition({0, -0.5f});
        rect->SetSizeDelta({0, 1});
        image = line->GetComponent<host::ui::Image>();
        if (!image) image = line->AddComponent<host::ui::Image>();
        image->sprite = linkUnderlineSprite;
        image->type = host::ui::Image::Type::Simple;
        // The line must not take taps meant for the link.
        image->raycastTarget = false;
    };
    underline(termsLinkButton.get(), termsLinkUnderlineImage);
    underline(privacyLinkButton.get(), privacyLinkUnderlineImage);
    // The same condition as in UpdateSignInInteractivity; change both together, or restyling would
    // give the button a look that does not match its state.
    RefreshPrimaryButtonStyle(!isBusy && (HasLegalDocument() || allowLoginWhenNoLegalDocument));
}

// Changes only the look; whether the button can be pressed is set in UpdateSignInInteractivity.
// Image and label are coloured even when the button itself is not bound.
void LoginGateway::RefreshPrimaryButtonStyle(bool enabled) {
    host::Color face = enabled ? C::PrimaryButton : C::PrimaryButtonDisabled;
    if (signInButtonImage) signInButtonImage->color = face;
    if (signInButtonText)
        signInButtonText->color = enabled ? C::PrimaryButtonText : C::PrimaryButtonTextDisabled;
    if (!signInButton) return;
    auto& colors = signInButton->colors;
    colors.normalColor = face;
    colors.highlightedColor = colors.selectedColor =
        enabled ? host::Color{0.9647f, 0.9725f, 0.9804f, 1} : C::PrimaryButtonDisabled;
    colors.pressedColor =
        enabled ? host::Color{0.9333f, 0.9451f, 0.9569f, 1} : C::PrimaryButtonDisabled;
    colors.disabledColor = C::PrimaryButtonDisabled;
    colors.colorMultiplier = 1;
    colors.fadeDuration = 0.12f;
}

// Ends with both updates, because the link titles, the checkmark and the button state depend on
// the bundle and flags as well as on the language.
void LoginGateway::ApplyStaticCopy() {
    SetText(titleText.get(), Localized(CustomLanguageKey::GoogleLoginTitle));
    SetText(descriptionText.get(), Localized(CustomLanguageKey::GoogleLoginDescription));
    SetText(signInButtonText.get(), Localized(CustomLanguageKey::GoogleLoginButton));
    SetText(agreementPrefixText.get(), Localized(CustomLanguageKey::GoogleLoginAgreementPrefix));
    SetText(agreementConnectorText.get(),
            Localized(CustomLanguageKey::GoogleLoginAgreementConnector));
    SetText(legalPopupTapHintText.get(), Localized(CustomLanguageKey::GoogleLoginTapToClose));
    UpdateAgreementUi();
    UpdateSignInInteractivity();
}

void LoginGateway::BindButtons() {
    host::Ref<LoginGateway> self(this);
    auto wire = [&](host::ui::Button* button, void (LoginGateway::*handler)()) {
        if (!button) return;
        // Old listeners go first, so binding twice does not make one tap call the handler twice.
        button->onClick.RemoveAllListeners();
        // The listener holds a Ref and tests it on each tap, instead of keeping a bare pointer to
        // the gateway.
        button->onClick.AddListener([self, handler] {
            if (self) (self.get()->*handler)();
        });
    };
    wire(signInButton.get(), &LoginGateway::OnClickSignIn);
    wire(agreementToggleButton.get(), &LoginGateway::OnToggleAgreement);
    wire(termsLinkButton.get(), &LoginGateway::OnClickTerms);
    wire(privacyLinkButton.get(), &LoginGateway::OnClickPrivacy);
    wire(legalPopupCloseButton.get(), &LoginGateway::CloseLegalPopup);
}

const LoginLegalDocumentData* LoginGateway::TermsDocument() const {
    return PickDocument(legalBundle, "terms_of_service", "privacy_policy", 0);
}

const LoginLegalDocumentData* LoginGateway::PrivacyDocument() const {
    return PickDocument(legalBundle, "privacy_policy", "terms_of_service", 1);
}

// Either side can demand consent: the client policy or the bundle's own flag. Without a legal
// document nothing blocks here, and if neither side demands it, sign-in goes on with the box
// unchecked.
bool LoginGateway::AgreementBlocksSignIn() const {
    return HasLegalDocument() && !agreementAccepted &&
           (requireAgreementCheckbox || (legalBundle && legalBundle->require_checkbox));
}

void LoginGateway::SetClientPolicy(bool allowWithoutDocument, bool requireCheckbox) {
    allowLoginWhenNoLegalDocument = allowWithoutDocument;
    requireAgreementCheckbox = requireCheckbox;
    UpdateAgreementUi();
    UpdateSignInInteractivity();
}

void LoginGateway::SetLegalBundle(LegalBundle bundle) {
    legalBundle = std::move(bundle);
    // Consent belongs to the bundle, so it is read from the store for the new one and not carried
    // over from the last. The bundle must therefore be assigned first.
    agreementAccepted = LoginLegalConsentStore::IsAccepted(legalBundle.get());
    // An open popup would otherwise go on showing text from the replaced bundle.
    CloseLegalPopup();
    FindReferences();
    ApplyStaticCopy();
    ApplyResponsiveLayout();
}

void LoginGateway::UpdateAgreementUi() {
    bool hasDocument = HasLegalDocument();
    if (agreementRowRect) agreementRowRect->gameObject()->SetActive(hasDocument);
    if (agreementCheckmarkText) {
        agreementCheckmarkText->text = agreementAccepted ? "\xE2\x9C\x93" : "";
        agreementCheckmarkText->color =
            agreementAccepted ? C::AgreementCheckmark : C::AgreementCheckmarkIdle;
    }
    if (agreementToggleImage)
        agreementToggleImage->color =
            agreementAccepted ? C::AgreementChecked : C::AgreementUnchecked;
    auto title = [](const char* key, const LoginLegalDocumentData* document) {
        // The localized title wins; the document's own title is used only when the language table
        // has none.
        std::string text = GoogleText(key);
        if (text.empty() && document) text = LegalText::SanitizeDisplayText(document->title);
        return text;
    };
    const LoginLegalDocumentData* terms = TermsDocument();
    const LoginLegalDocumentData* privacy = PrivacyDocument();
    SetLinkButtonState(termsLinkButton.get(), termsLinkText.get(), termsLinkUnderlineImage.get(),
                       title(CustomLanguageKey::GoogleLoginTermsTitle, terms), terms != nullptr);
    SetLinkButtonState(
        privacyLinkButton.get(), privacyLinkText.get(), privacyLinkUnderlineImage.get(),
        title(CustomLanguageKey::GoogleLoginPrivacyTitle, privacy), privacy != nullptr);
    // The box is locked while a sign-in is running, so the consent cannot change under it.
    if (agreementToggleButton) agreementToggleButton->interactable = hasDocument && !isBusy;
    // Must follow both SetLinkButtonState calls, since it reads the links' interactable flags to
    // decide what is shown.
    ConfigureAgreementLayout();
    // The new titles change the widths in the row, so it is laid out at once, but only when it is
    // visible.
    if (hasDocument && agreementRowRect)
        host::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(agreementRowRect.get());
}

// A lookup that returns the key itself counts as missing and gives an empty string, so callers can
// fall back to another text.
std::string LoginGateway::GoogleText(const char* key) {
    std::string text = ConfigCtrl::GetStringByKey(key);
    return text == key ? "" : text;
}

void LoginGateway::SetLinkButtonState(host::ui::Button* button, host::ui::Text* label,
                                      host::ui::Image* underline, const std::string& title,
                                      bool enabled) {
    std::string clean = LegalText::SanitizeDisplayText(title);
    if (label) {
        // The title may come from the server, so the label shows it as plain text and interprets
        // no tags.
        label->supportRichText = false;
        label->horizontalOverflow = host::ui::HorizontalWrapMode::Overflow;
        label->verticalOverflow = host::ui::VerticalWrapMode::Overflow;
        label->fontStyle = enabled ? host::ui::FontStyle::Bold : host::ui::FontStyle::Normal;
        label->text = clean;
        label->color = enabled ? C::LinkActive : C::LinkDisabled;
    }
    if (!button) return;
    button->interactable = enabled;
    if (label) {
        // Sizes the button to its label so that the row can place it by real width. A label
        // measuring 83.2 x 21.5 gives 84 + 4 = 88 wide and max(22, 28) = 28 high; the minimum
        // height keeps small text easy to tap.
        float width = std::ceil(label->preferredWidth()) + 4;
        float height = std::max(std::ceil(label->preferredHeight()), 28.f);
        auto* size = button->gameObject()->GetComponent<host::ui::LayoutElement>();
        if (!size) size = button->gameObject()->AddComponent<host::ui::LayoutElement>();
        size->preferredWidth = width;
        size->preferredHeight = height;
        // No flexible size, so spare room in the row does not stretch the link.
        size->flexibleWidth = size->flexibleHeight = 0;
        host::ui::RectTransform::Of(button->gameObject())->SetSizeDelta({width, height});
    }
    if (underline) {
        // An enabled link with an empty title shows no line, which would otherwise stand there
        // without text.
        bool shown = enabled && !clean.empty();
        underline->gameObject()->SetActive(shown);
        underline->color = shown ? C::LinkActive : C::LinkDisabled;
    }
}

void LoginGateway::ConfigureAgreementLayout() {
    if (agreementPrefixText) {
        agreementPrefixText->horizontalOverflow = host::ui::HorizontalWrapMode::Wrap;
        agreementPrefixText->verticalOverflow = host::ui::VerticalWrapMode::Overflow;
    }
    bool terms = termsLinkButton && termsLinkButton->interactable;
    bool privacy = privacyLinkButton && privacyLinkButton->interactable;
    if (termsLinkButton) termsLinkButton->gameObject()->SetActive(terms);
    if (privacyLinkButton) privacyLinkButton->gameObject()->SetActive(privacy);
    // The word between the links makes sense only when both are shown.
    if (agreementConnectorText) agreementConnectorText->gameObject()->SetActive(terms && privacy);
    // Taken once, on the first pass with a terms link, so that later layout passes do not change
    // the remembered place.
    if (termsLinkRect && !hasTermsLinkBase) {
        termsLinkBasePosition = termsLinkRect->anchoredPosition();
        hasTermsLinkBase = true;
    }
    if (!terms && privacy && privacyLinkRect && termsLinkRect) {
        // The privacy link takes the terms link's place (its sibling slot in the row).
        privacyLinkRect->transform()->SetSiblingIndex(
            termsLinkRect->transform()->GetSiblingIndex());
        privacyLinkRect->SetAnchoredPosition(termsLinkBasePosition);
    }
}

// Missing consent does not disable the button. It stays tappable so that OnClickSignIn can tell
// the player what is needed.
void LoginGateway::UpdateSignInInteractivity() {
    bool enabled = !isBusy && (HasLegalDocument() || allowLoginWhenNoLegalDocument);
    if (signInButton) signInButton->interactable = enabled;
    RefreshPrimaryButtonStyle(enabled);
}

void LoginGateway::ApplyResponsiveLayout() {
    if (!rootRect) return;
    host::Vec2 root = rootRect->rect().size();
    // Stored before the size check, so a root without size does not make Update retry each frame.
    // The first real size differs from the stored one and triggers the layout.
    lastRootSize = root;
    if (root.x <= 0.01f || root.y <= 0.01f) return;
    PlaceScaled(cardRect.get(), {LoginCardDesignWidth, LoginCardDesignHeight},
                FitScale(root, {LoginCardDesignWidth, LoginCardDesignHeight},
                         {LoginCardHorizontalPadding, LoginCardVerticalPadding}));
    PlaceScaled(legalPopupCardRect.get(), {LegalPopupDesignWidth, LegalPopupDesignHeight},
                FitScale(root, {LegalPopupDesignWidth, LegalPopupDesignHeight},
                         {LegalPopupHorizontalPadding, LegalPopupVerticalPadding}));
}

void LoginGateway::Show(std::function<void()> onSignInRequested,
                        const std::string& legalStatusMessage) {
    signInRequested = std::move(onSignInRequested);
    FindReferences();
    ConfigureVisualStyle();
    ApplyStaticCopy();
    // Activated before the layout calls so that they work on a visible view.
    if (panel) panel->SetActive(true);
    ForceLayout();
    ApplyResponsiveLayout();
    CloseLegalPopup();
    // Clears a busy state left by an earlier attempt and refreshes the buttons.
    SetBusy(false);
    std::string message = legalStatusMessage;
    // The failure text appears only when sign-in is impossible for lack of a document and the
    // caller gave no message of its own.
    if (!HasLegalDocument() && !allowLoginWhenNoLegalDocument && message.empty())
        message = Localized(CustomLanguageKey::GoogleLoginLegalFailed);
    SetStatus(message);
}

void LoginGateway::Hide() {
    if (panel) panel->SetActive(false);
    CloseLegalPopup();
}

bool LoginGateway::IsVisible() const {
    return panel && panel->activeSelf();
}

void LoginGateway::SetStatus(const std::string& message) {
    FindReferences();
    SetText(statusText.get(), message);
}

void LoginGateway::SetStatusByKey(const std::string& key) {
    SetStatus(ConfigCtrl::GetStringByKey(key));
}

std::string LoginGateway::StatusText() const {
    return statusText ? statusText->text : "";
}

// The button text is the same in both states; being busy shows in the disabled controls and in
// whatever status the caller sets.
void LoginGateway::SetBusy(bool busy) {
    isBusy = busy;
    FindReferences();
    SetText(signInButtonText.get(), Localized(CustomLanguageKey::GoogleLoginButton));
    UpdateAgreementUi();
    UpdateSignInInteractivity();
}

void LoginGateway::OnClickSignIn() {
    // Repeats the condition behind the button's interactable flag, so a click that arrives anyway
    // starts nothing.
    if (isBusy || (!HasLegalDocument() && !allowLoginWhenNoLegalDocument)) return;
    if (AgreementBlocksSignIn()) {
        TopLayerView::FloatingText(CustomLanguageKey::GoogleLoginAgreementRequired);
        // A running shake is stopped first, so two tasks do not move the row at the same time.
        shakeTask.Stop();
        shakeTask = StartTask(ShakeAgreementRow());
        return;
    }
    SetStatus(Localized(CustomLanguageKey::GoogleLoginStatusOpening));
    // Busy is set before the callback, so a second tap is ignored, and a callback that fails at
    // once can call SetBusy(false) without being overruled afterwards.
    SetBusy(true);
    if (signInRequested) signInRequested();
}

void LoginGateway::OnToggleAgreement() {
    if (!HasLegalDocument()) return;
    agreementAccepted = !agreementAccepted;
    // Both checking and unchecking are saved at once, under the current bundle. SetLegalBundle
    // reads this state back.
    LoginLegalConsentStore::SetAccepted(legalBundle.get(), agreementAccepted);
    UpdateAgreementUi();
    UpdateSignInInteractivity();
}

void LoginGateway::OnClickTerms() {
    if (const LoginLegalDocumentData* terms = TermsDocument()) OpenLegalDocument(terms);
}

void LoginGateway::OnClickPrivacy() {
    if (const LoginLegalDocumentData* privacy = PrivacyDocument()) OpenLegalDocument(privacy);
}

void LoginGateway::CloseLegalPopup() {
    if (legalPopupOverlay) legalPopupOverlay->SetActive(false);
}

bool LoginGateway::IsLegalPopupOpen() const {
    return legalPopupOverlay && legalPopupOverlay->activeSelf();
}

// The document must not be null; OnClickTerms and OnClickPrivacy check that before calling.
// Without an overlay or a content root nothing opens.
void LoginGateway::OpenLegalDocument(const LoginLegalDocumentData* document) {
    FindReferences();
    ConfigureVisualStyle();
    if (!legalPopupOverlay || !legalPopupContentRoot) return;
    legalPopupOverlay->SetActive(true);
    ForceLayout();
    ApplyResponsiveLayout();
    // The document's own title comes first here, the reverse of the link labels. The localized one
    // is the fallback, and any type other than privacy policy counts as terms.
    std::string title = LegalText::SanitizeDisplayText(document->title);
    if (title.empty())
        title = Localized(EqualsIgnoreCase(StrOrEmpty(document->document_type), "privacy_policy")
                              ? CustomLanguageKey::GoogleLoginPrivacyTitle
                              : CustomLanguageKey::GoogleLoginTermsTitle);
    SetText(legalPopupTitleText.get(), title);
    std::string version = IsNullOrEmpty(document->version) ? "" : "v" + *document->version;
    std::string effective = StrOrEmpty(document->effective_at);
    // The separator appears only when both parts exist. Version "2" without an effective date
    // gives "v2"; with both missing the line is empty.
    SetText(legalPopupMetaText.get(), version.empty() || effective.empty()
                                          ? version + effective
                                          : version + " | " + effective);
    LegalDocumentRenderer(legalPopupContentRoot.get(), DocumentFont()).Render(document);
    if (legalPopupScrollRect) {
        // The new content is laid out before the scroll position is set, so that the position
        // applies to this document's height and not to the previous one's.
        ForceLayout();
        legalPopupScrollRect->SetVerticalNormalizedPosition(1);
    }
}

std::string LoginGateway::DocumentFont() const {
    if (titleText && !titleText->font.empty()) return titleText->font;
    return RuntimeFont;
}

host::Task LoginGateway::ShakeAgreementRow() {
    if (!agreementRowRect) co_return;
    // The resting place is read only when no shake is under way. If a shake is restarted while the
    // row stands 10 to the right, reading it again would make that the new home and the row would
    // drift with each tap.
    if (!shaking) shakeBase = agreementRowRect->anchoredPosition();
    shaking = true;
    double begin = engine().Time().unscaledTime;
    while (true) {
        float t =
            std::clamp(float((engine().Time().unscaledTime - begin) / ShakeSeconds), 0.f, 1.f);
        // The row is tested again after each wait, since it may have gone between frames.
        if (!agreementRowRect) co_return;
        // Four full swings that fade out linearly. At t = 1/16 the sine is 1 and the row stands
        // 15/16 of ShakeDistance to the right; at t = 1 the factor is 0.
        float x = shakeBase.x + (1 - t) * std::sin(8 * float(M_PI) * t) * ShakeDistance;
        agreementRowRect->SetAnchoredPosition({x, shakeBase.y});
        if (t >= 1) break;
        co_await host::Wait::NextFrame();
    }
    // Sets the exact resting place, free of rounding, before the flag allows it to be read again.
    agreementRowRect->SetAnchoredPosition(shakeBase);
    shaking = false;
}

} // namespace Bus
