// The loading view and the sign-in screen, headless: progress, status and the error panel;
// the agreement row, the consent it stores, and the legal popup.
#include <gtest/gtest.h>

#include <algorithm>

#include "bus/config/LoginLegalConsentStore.h"
#include "bus/loading/LoadingView.h"
#include "bus/login/LoginGateway.h"
#include "bus/login/ScrollPositionBar.h"
#include "bus/views/RuntimeToastOverlay.h"
#include "host/Log.h"
#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Slider.h"

using namespace Bus;

// Progress is clamped to 0..1, and the bar moves towards the target instead of jumping. At 0.9 a
// second, 1.1 s reaches 0.99 and 1.15 s would pass 1, so the full bar is expected only after the
// second run.
TEST(LoadingView, ProgressGlidesInRealTimeAndTheLabelRoundsHalfToEven) {
    host::Engine engine;
    LoadingView* view = LoadingView::OpenView();
    EXPECT_EQ(LoadingView::OpenView(), view) << "opened once";
    EXPECT_EQ(view->StatusText(), "Preparing");
    EXPECT_EQ(view->percentText->text, "0%");
    view->SetProgress(1.5f);
    EXPECT_EQ(view->TargetProgress(), 1.f);
    view->SetProgress(-0.2f);
    EXPECT_EQ(view->TargetProgress(), 0.f);

    view->SetProgress(1);
    // With game time stopped, any movement of the bar can only come from real time.
    host::Time::SetTimeScale(0); // real time drives the bar
    engine.RunFor(1.1f);
    EXPECT_LT(view->DisplayedProgress(), 1.f) << "at most 90 % a second";
    engine.RunFor(0.05f);
    EXPECT_EQ(view->DisplayedProgress(), 1.f);
    EXPECT_EQ(view->percentText->text, "100%");

    struct Case {
        float shown;
        const char* label;
    };
    // Both values are exact in binary, so 12.5 and 37.5 are true ties and go to the even
    // neighbours 12 and 38. Starting from a full bar this also covers gliding down: 0.875 at 0.9 a
    // second takes just under one second, well inside the two given.
    for (Case c : {Case{0.125f, "12%"}, Case{0.375f, "38%"}}) {
        view->SetProgress(c.shown);
        engine.RunFor(2);
        EXPECT_EQ(view->percentText->text, c.label) << c.shown;
    }
}

// The listener is added before the view opens, so the missing 0.3 step shows that a report to a
// closed view is discarded and not kept for later. Observers get the displayed text, not the key,
// and an empty key keeps the last text while the progress still moves.
TEST(LoadingView, ReportReachesObserversOnlyWhileOpenAndTheErrorPanelRunsItsActions) {
    host::Engine engine;
    std::vector<std::pair<float, std::string>> steps;
    LoadingView::AddStepListener(engine, [&](float p, const std::string& s) {
        steps.push_back({p, s});
    });
    LoadingView::Report(0.3f, "loading_status_initializing"); // closed: nothing
    LoadingView* view = LoadingView::OpenView();
    LoadingView::Report(0.5f, "loading_status_syncing_account");
    LoadingView::Report(0.6f, "");
    EXPECT_EQ(steps, (std::vector<std::pair<float, std::string>>{{0.5f, "Syncing account"},
                                                                 {0.6f, "Syncing account"}}));
    EXPECT_FALSE(view->IsErrorShown());
    int retries = 0, offline = 0;
    // The second action is left empty on purpose; the offline button is active because its own
    // action was given. Either button hides nothing by itself in this test's expectations except
    // retry, which must bring the progress bar back.
    view->ShowError(
        "Cannot reach the game server.", [&] { ++retries; }, {}, [&] { ++offline; });
    EXPECT_TRUE(view->IsErrorShown());
    EXPECT_FALSE(view->progressBar->gameObject()->activeInHierarchy())
        << "the error takes the bar's place";
    EXPECT_EQ(view->errorTipText->text, "Check network connection and retry.");
    EXPECT_TRUE(view->playOfflineButton->gameObject()->activeSelf());
    ASSERT_TRUE(view->retryButton->Click());
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(view->IsErrorShown());
    EXPECT_TRUE(view->progressBar->gameObject()->activeInHierarchy());
    view->ShowError("again", {}, {}, [&] { ++offline; });
    ASSERT_TRUE(view->playOfflineButton->Click());
    EXPECT_EQ(offline, 1);
    LoadingView::CloseView();
    // The view is looked up only after a frame has passed since CloseView.
    engine.Step(1 / 60.f);
    EXPECT_EQ(LoadingView::Instance(), nullptr);
}

namespace {

// Two bundles made with the default id belong to the same policy set although they are separate
// objects, which the consent test relies on. Title and body are derived from the document type, so
// a test can tell from the popup which document was opened.
LegalBundle Bundle(std::vector<const char*> types, const char* policySetId = "policy-1") {
    auto bundle = std::make_shared<LoginLegalBundleResponseData>();
    bundle->policy_set_id = policySetId;
    bundle->require_checkbox = false;
    std::vector<std::optional<LoginLegalDocumentData>> documents;
    for (const char* type : types) {
        LoginLegalDocumentData d;
        d.document_type = type;
        d.title = std::string("Doc ") + type;
        d.version = "3";
        d.effective_at = "2026-01-01";
        d.raw_text = "<p>Body of " + std::string(type) + "</p>";
        documents.push_back(d);
    }
    bundle->documents = documents;
    return bundle;
}

} // namespace

// The bundle itself sets require_checkbox to false, yet under SetClientPolicy(true, true) sign-in
// stays blocked until the box is ticked. The order matters: policy and bundle are in place before
// Show.
TEST(LoginGateway, AgreementGatesSignInAndIsStoredAtOnce) {
    host::Engine engine;
    host::LogCapture log;
    LoginGateway* gateway = LoginGateway::EnsureInstance();
    EXPECT_FALSE(gateway->IsVisible()) << "hidden after set-up";
    gateway->SetClientPolicy(true, true);
    LegalBundle bundle = Bundle({"terms_of_service", "privacy_policy"});
    gateway->SetLegalBundle(bundle);
    int requested = 0;
    gateway->Show([&] { ++requested; }, "");
    EXPECT_TRUE(gateway->IsVisible());
    EXPECT_TRUE(gateway->agreementRowRect->gameObject()->activeSelf());
    EXPECT_EQ(gateway->termsLinkText->text, "Terms of Service");

    gateway->OnClickSignIn();
    EXPECT_EQ(requested, 0) << "blocked until the agreement is ticked";
    // Stops here if no message was shown, since the next lines use the overlay's pointer.
    ASSERT_TRUE(RuntimeToastOverlay::Instance());
    EXPECT_EQ(RuntimeToastOverlay::Instance()->messageText->text,
              "Please agree to the terms first.");
    EXPECT_GT(RuntimeToastOverlay::Instance()->GetComponent<host::ui::Canvas>()->sortingOrder,
              LoginGateway::SortingOrder)
        << "the message draws above the sign-in screen";

    ASSERT_TRUE(gateway->agreementToggleButton->Click());
    // Asked of the store before any sign-in, so the consent must be written by the tick itself and
    // not by a later successful login.
    EXPECT_TRUE(LoginLegalConsentStore::IsAccepted(bundle.get())) << "stored at once";
    EXPECT_EQ(gateway->agreementCheckmarkText->text, "\xE2\x9C\x93");
    // The first click calls the action and makes the screen busy, so the second must not call it
    // again. The screen stays busy until SetBusy(false), which makes the button usable once more.
    gateway->OnClickSignIn();
    gateway->OnClickSignIn(); // busy now: ignored
    EXPECT_EQ(requested, 1);
    EXPECT_EQ(gateway->StatusText(), "Opening Google sign-in...");
    EXPECT_FALSE(gateway->signInButton->interactable);
    gateway->SetBusy(false);
    EXPECT_TRUE(gateway->signInButton->interactable);

    // A new object with the same policy set id and documents: consent is found by what the bundle
    // says, not by its address.
    gateway->SetLegalBundle(Bundle({"terms_of_service", "privacy_policy"}));
    EXPECT_TRUE(gateway->AgreementAccepted()) << "the same policy set starts ticked";
}

TEST(LoginGateway, LinksFollowTheDocumentsTheBundleHas) {
    host::Engine engine;
    LoginGateway* gateway = LoginGateway::EnsureInstance();
    gateway->SetClientPolicy(false, true);

    gateway->SetLegalBundle(Bundle({"eula", "data_notice"}));
    ASSERT_TRUE(gateway->TermsDocument() && gateway->PrivacyDocument());
    EXPECT_EQ(*gateway->TermsDocument()->document_type, "eula");
    EXPECT_EQ(*gateway->PrivacyDocument()->document_type, "data_notice");

    // With one document there is nothing to join, so the connecting word between the links is
    // hidden along with the terms link.
    gateway->SetLegalBundle(Bundle({"privacy_policy"}));
    gateway->Show({}, "");
    EXPECT_FALSE(gateway->termsLinkButton->gameObject()->activeSelf()) << "no terms";
    EXPECT_FALSE(gateway->agreementConnectorText->gameObject()->activeSelf());
    EXPECT_TRUE(gateway->privacyLinkButton->gameObject()->activeSelf());

    gateway->OnClickPrivacy();
    ASSERT_TRUE(gateway->IsLegalPopupOpen());
    EXPECT_EQ(gateway->legalPopupTitleText->text, "Doc privacy_policy");
    EXPECT_EQ(gateway->legalPopupMetaText->text, "v3 | 2026-01-01");
    // The short body has no blank line and so makes exactly one element, which the lookup of child
    // 0 below depends on.
    ASSERT_EQ(gateway->legalPopupContentRoot->transform()->childCount(), 1);
    EXPECT_EQ(gateway->legalPopupContentRoot->transform()
                  ->GetChild(0)
                  ->gameObject()
                  ->GetComponent<host::ui::Text>()
                  ->text,
              "Body of privacy_policy");
    ASSERT_TRUE(gateway->legalPopupCloseButton->Click());
    EXPECT_FALSE(gateway->IsLegalPopupOpen());

    // A null bundle is a valid input, meaning that loading failed. The screen still opens, but it
    // shows the failure and keeps sign-in disabled.
    gateway->SetLegalBundle(nullptr);
    gateway->Show({}, "");
    EXPECT_EQ(gateway->StatusText(), "Terms failed to load.");
    EXPECT_FALSE(gateway->signInButton->interactable) << "no document and none allowed";
}

TEST(LoginGateway, TheLegalPopupShowsWhereTheReaderIsInALongDocument) {
    host::Engine engine;
    // A fixed size makes the share of the document that fits, and so the bar's expected values,
    // the same on every machine.
    host::Screen::SetSize(540, 960);
    LoginGateway* gateway = LoginGateway::EnsureInstance();
    // Copies the helper's bundle and changes the copy's text, leaving the rest as Bundle made it.
    // The index and the dereference are valid because exactly one document was asked for.
    auto terms = [](const std::string& text) {
        auto bundle = std::make_shared<LoginLegalBundleResponseData>(*Bundle({"terms_of_service"}));
        (*bundle->documents)[0]->raw_text = text;
        return LegalBundle(bundle);
    };
    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "<p>Paragraph " + std::to_string(i) + " of the terms.</p>\n\n";
    gateway->SetLegalBundle(terms(longText));
    gateway->Show({}, "");
    gateway->OnClickTerms();
    ASSERT_TRUE(gateway->IsLegalPopupOpen());
    // Frames have to run before the bar is read, here and after each change below.
    engine.Step(1 / 60.f);
    engine.Step(1 / 60.f);
    auto* bar = gateway->legalPopupScrollRect->gameObject()->GetComponent<ScrollPositionBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->Shown());
    EXPECT_LT(bar->VisibleFraction(), 0.5f);
    EXPECT_FLOAT_EQ(bar->ThumbTop(), 0) << "opened at the top";

    // The scroll position counts from the bottom, so 0 is the end of the document, while ThumbTop
    // counts from the top.
    gateway->legalPopupScrollRect->SetVerticalNormalizedPosition(0);
    engine.Step(1 / 60.f);
    engine.Step(1 / 60.f);
    // The thumb is never shorter than 0.08 of the track, so its top at the end is 1 minus its
    // height: 0.7 when 0.3 of the text is visible, but 0.92 when only 0.05 is.
    EXPECT_NEAR(bar->ThumbTop(), 1 - std::max(bar->VisibleFraction(), 0.08f), 0.01f)
        << "at the bottom";

    // A short document needs no bar.
    gateway->SetLegalBundle(terms("<p>Short.</p>"));
    // The popup is still open and is filled again in place. The same bar object is then read, so
    // it must hide itself once the new text fits.
    gateway->OnClickTerms();
    engine.Step(1 / 60.f);
    engine.Step(1 / 60.f);
    EXPECT_FALSE(bar->Shown());
}
