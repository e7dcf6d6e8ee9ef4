// LoginGateway: the sign-in screen of the online bootstrap. A card with title, description,
// an agreement row ("Agree to" [terms] "and" [privacy], with a checkbox), the "Continue with
// Google" button and a status line; each link opens a popup that renders its legal document
// (LegalDocumentRenderer). The legal bundle comes from the game server; acceptance is stored
// per policy set by LoginLegalConsentStore. Loaded from "UI/LoginGatewayView" on the shared
// view layer at sorting order 5000; the element tree is found by path and restyled, and a
// missing template is replaced by the same tree built in code (LoginGatewayTemplate).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bus/login/LegalBundle.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "host/time/Task.h"

namespace host::ui {
// Declarations are enough for the references below; the source file includes the full types.
class Button;
class ContentSizeFitter;
class HorizontalLayoutGroup;
class Image;
class RectTransform;
class ScrollRect;
class Text;
} // namespace host::ui

namespace Bus {

// Palette of the screen as RGBA fractions from 0 to 1. LinkActive is the same blue as
// LegalText::LinkColorHex: 0x1A / 255 = 0.1020, 0x73 / 255 = 0.4510, 0xE8 / 255 = 0.9098. Change
// both together, or links in the row and in the documents will differ.
struct LoginGatewayColors {
    static constexpr host::Color PageScrim{0.0471f, 0.0706f, 0.1216f, 0.9216f};
    static constexpr host::Color Surface{0.9725f, 0.9804f, 0.9882f, 1};
    static constexpr host::Color SurfaceSecondary{0.9451f, 0.9608f, 0.9765f, 1};
    static constexpr host::Color Ink{0.1255f, 0.1294f, 0.1412f, 1};
    static constexpr host::Color SecondaryInk{0.3725f, 0.3882f, 0.4078f, 1};
    static constexpr host::Color Status{0.3725f, 0.3882f, 0.4078f, 1};
    static constexpr host::Color AgreementUnchecked{0.9020f, 0.9255f, 0.9569f, 1};
    static constexpr host::Color AgreementChecked{0.1020f, 0.4510f, 0.9098f, 1};
    static constexpr host::Color LinkActive{0.1020f, 0.4510f, 0.9098f, 1};
    static constexpr host::Color LinkDisabled{0.6039f, 0.6275f, 0.6510f, 1};
    static constexpr host::Color PrimaryButton{1, 1, 1, 1};
    static constexpr host::Color PrimaryButtonDisabled{0.9569f, 0.9647f, 0.9725f, 1};
    static constexpr host::Color PrimaryButtonText{0.1255f, 0.1294f, 0.1412f, 1};
    static constexpr host::Color PrimaryButtonTextDisabled{0.6039f, 0.6275f, 0.6510f, 1};
    static constexpr host::Color AgreementCheckmark{1, 1, 1, 1};
    static constexpr host::Color AgreementCheckmarkIdle{0.4745f, 0.5176f, 0.5686f, 1};
};

// Holds the screen's state and the references to its elements. The references may be empty when an
// element is missing, so the methods test them before use.
class LoginGateway : public host::ComponentOf<LoginGateway> {
  public:
    static constexpr const char* ResourcePath = "UI/LoginGatewayView";
    static constexpr int SortingOrder = 5000;
    // Design sizes are the layout size of card and popup before scaling. The paddings are kept
    // free on both sides, so they count twice: the card reaches full size from a root of 760 + 2 *
    // 48 = 856 by 500 + 2 * 72 = 644.
    static constexpr float LoginCardDesignWidth = 760, LoginCardDesignHeight = 500;
    static constexpr float LoginCardHorizontalPadding = 48, LoginCardVerticalPadding = 72;
    static constexpr float LegalPopupDesignWidth = 820, LegalPopupDesignHeight = 1080;
    static constexpr float LegalPopupHorizontalPadding = 40, LegalPopupVerticalPadding = 48;
    // Length of the shake in seconds and its largest sideways offset, which fades to zero over
    // that time.
    static constexpr float ShakeSeconds = 0.36f;
    static constexpr float ShakeDistance = 14;

    LoginGateway() = default;
    LoginGateway(const LoginGateway&) = delete;

    static LoginGateway* Instance();
    static LoginGateway* EnsureInstance();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Takes effect at once on the visible row and button; it can be called before or after
    // SetLegalBundle.
    void SetClientPolicy(bool allowLoginWhenNoLegalDocument, bool requireAgreementCheckbox);
    // Takes over the bundle, rereads the stored acceptance for it and closes an open popup.
    // Document pointers obtained earlier should be fetched again afterwards.
    void SetLegalBundle(LegalBundle bundle);
    // An empty status message is replaced by a failure text when sign-in is impossible for lack of
    // a document.
    void Show(std::function<void()> onSignInRequested, const std::string& legalStatusMessage);
    void Hide();
    bool IsVisible() const;
    void SetStatus(const std::string& message);
    void SetStatusByKey(const std::string& key);
    void SetBusy(bool busy);

    // What the player does, also reachable from code (tests, tools).
    void OnClickSignIn();
    void OnToggleAgreement();
    void OnClickTerms();
    void OnClickPrivacy();
    void CloseLegalPopup();

    bool IsBusy() const { return isBusy; }
    bool AgreementAccepted() const { return agreementAccepted; }
    bool IsLegalPopupOpen() const;
    // Null when the bundle is empty or has no fitting entry. The pointer refers to data inside the
    // held bundle.
    const LoginLegalDocumentData* TermsDocument() const;
    const LoginLegalDocumentData* PrivacyDocument() const;
    bool HasLegalDocument() const { return TermsDocument() || PrivacyDocument(); }
    // True when a click on the button would shake the row instead of starting the sign-in.
    bool AgreementBlocksSignIn() const;
    std::string StatusText() const;

    // Element references, by template path.
    host::Ref<host::GameObject> panel;
    host::Ref<host::ui::RectTransform> rootRect, cardRect;
    host::Ref<host::ui::Image> rootImage, cardImage;
    host::Ref<host::ui::Text> titleText, descriptionText, statusText, signInButtonText;
    host::Ref<host::ui::Button> signInButton;
    host::Ref<host::ui::Image> signInButtonImage;
    host::Ref<host::ui::RectTransform> agreementRowRect;
    host::Ref<host::ui::HorizontalLayoutGroup> agreementRowLayout;
    host::Ref<host::ui::Button> agreementToggleButton;
    host::Ref<host::ui::Image> agreementToggleImage;
    host::Ref<host::ui::Text> agreementCheckmarkText, agreementPrefixText, agreementConnectorText;
    host::Ref<host::ui::Button> termsLinkButton, privacyLinkButton;
    host::Ref<host::ui::Image> termsLinkImage, privacyLinkImage;
    host::Ref<host::ui::RectTransform> termsLinkRect, privacyLinkRect;
    host::Ref<host::ui::Text> termsLinkText, privacyLinkText;
    // Set in ConfigureVisualStyle rather than in FindReferences, because the lines may first have
    // to be created under their links.
    host::Ref<host::ui::Image> termsLinkUnderlineImage, privacyLinkUnderlineImage;
    host::Ref<host::GameObject> legalPopupOverlay;
    host::Ref<host::ui::Image> legalPopupOverlayImage;
    host::Ref<host::ui::Button> legalPopupCloseButton;
    host::Ref<host::ui::Text> legalPopupTapHintText, legalPopupTitleText, legalPopupMetaText;
    host::Ref<host::ui::RectTransform> legalPopupCardRect;
    host::Ref<host::ui::Image> legalPopupCardImage;
    host::Ref<host::ui::ScrollRect> legalPopupScrollRect;
    host::Ref<host::ui::Image> legalPopupScrollImage;
    host::Ref<host::GameObject> legalPopupContentRoot;

  private:
    void FindReferences();
    void ConfigureVisualStyle();
    void ApplyStaticCopy();
    void BindButtons();
    void ApplyResponsiveLayout();
    void UpdateAgreementUi();
    void UpdateSignInInteractivity();
    void RefreshPrimaryButtonStyle(bool enabled);
    void SetLinkButtonState(host::ui::Button* button, host::ui::Text* label,
                            host::ui::Image* underline, const std::string& title, bool enabled);
    void ConfigureAgreementLayout();
    void OpenLegalDocument(const LoginLegalDocumentData* document);
    void ForceLayout();
    host::Task ShakeAgreementRow();
    std::string DocumentFont() const;
    // A text-table entry, or "" when the table has none.
    static std::string GoogleText(const char* key);

    // Called on each accepted click after the busy state is set; may be empty, and then the click
    // only changes the status and the busy state.
    std::function<void()> signInRequested;
    LegalBundle legalBundle;
    // Mirrors the stored consent for the current bundle and is reread whenever the bundle changes.
    bool agreementAccepted = false;
    bool isBusy = false;
    // The defaults are the strict ones: until SetClientPolicy is called, no document means no
    // sign-in, and a document means the checkbox must be ticked.
    bool allowLoginWhenNoLegalDocument = false;
    bool requireAgreementCheckbox = true;
    // Sprite taken from the first link image that has one, kept because the link images are
    // cleared afterwards.
    std::string linkUnderlineSprite;
    // Starts at a size no real root has, so the first comparison in Update differs if no layout
    // has run.
    host::Vec2 lastRootSize{-1, -1};
    // Valid only once hasTermsLinkBase is true; the place the privacy link takes when there are no
    // terms.
    host::Vec2 termsLinkBasePosition{};
    bool hasTermsLinkBase = false;
    host::TaskHandle shakeTask;
    // Rest position of the row, valid while `shaking` is true. The flag outlives a stopped shake,
    // which is how the next one knows to reuse this position.
    host::Vec2 shakeBase{};
    bool shaking = false;
};

} // namespace Bus
