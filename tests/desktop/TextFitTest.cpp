// Every text of the online layer's table and every toast, laid out in the box it is shown in
// with the window's own font and metrics, at the window's size and in a narrow window: none
// may be cut (ellipsis, dropped lines) or run past its box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "SignInScreen.h"
#include "app/GameplayHud.h"
#include "app/giftcode/GiftCodeView.h"
#include "app/screens/SettingView.h"
#include "bus/commerce/PaymentWaitingOverlay.h"
#include "bus/loading/LoadingView.h"
#include "bus/login/LoginGateway.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "bus/views/RuntimeToastOverlay.h"
#include "game/audio/Toast.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/sdl/SdlFontMetrics.h"
#include "host/sdl/SdlText.h"
#include "host/ui/UiSystem.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"

namespace {

using K = Bus::CustomLanguageKey;
using Box = std::function<host::ui::Text*()>;

// The test's parameter, in pixels. 540 x 960 and 360 x 640 have the same shape (0.5625) but differ
// in pixel scale, which changes the rounding of font sizes, while 360 x 960 (0.375) changes the
// shape itself.
struct WindowSize {
    int width, height;
};
// The window as it opens, a small phone and a narrow, tall window.
const WindowSize Sizes[] = {{540, 960}, {360, 640}, {360, 960}};

// A missing button or label comes back as null, which Cut reports as "no label" instead of
// crashing the run.
host::ui::Text* LabelOf(host::ui::Button* button) {
    return button ? button->gameObject()->GetComponentInChildren<host::ui::Text>(true) : nullptr;
}

class TextFit : public ::testing::TestWithParam<WindowSize> {
  protected:
    // Runs anew for each window size. The engine is made current before SetSize, which is not told
    // which engine it is for. If the fonts are unavailable, the fatal failure here keeps the test
    // body from running.
    void SetUp() override {
        engine.SetAssetRoot(TANGLE_ASSET_DIR);
        engine.MakeCurrent();
        host::Screen::SetSize(GetParam().width, GetParam().height);
        fonts =
            std::make_unique<host::sdl::SdlText>(std::filesystem::path(TANGLE_ASSET_DIR) / "Fonts");
        ASSERT_TRUE(fonts->available());
        // The layout measures with the same fonts object that Cut uses for its pixel check, so the
        // two can differ by scale and rounding but not by typeface.
        host::ui::UiSystem::Of(engine).SetFontMetrics(
            std::make_shared<host::sdl::SdlFontMetrics>(*fonts));
    }

    // Shows `text` in the label and reports how it does not fit, or "" when it fits.
    std::string Cut(host::ui::Text* label, const std::string& text) {
        if (!label) return "no label";
        // The label keeps this text after the call; the next call for the same label replaces it.
        label->text = text;
        // One frame passes before layout and box are read, so both belong to the new text.
        engine.Step(1 / 60.f);
        const host::ui::TextLayout& layout = label->layout();
        const host::ui::Rect box = host::ui::RectTransform::Of(label->gameObject())->rect();
        // Checked before the sizes, because a text that was cut may well lie inside its box and
        // would pass them.
        if (layout.truncated) return "cut to \"" + layout.VisibleText() + "\"";
        // Half a unit is left for float rounding: in a box 200 wide, 200.4 passes and 200.6 is
        // reported.
        if (layout.width > box.width + 0.5f)
            return "wider than its box (" + std::to_string(layout.width) + " > " +
                   std::to_string(box.width) + ")";
        if (layout.height > box.height + 0.5f)
            return "taller than its box (" + std::to_string(layout.height) + " > " +
                   std::to_string(box.height) + ")";
        // Drawn at the window's pixel size, where hinting can make a line wider than laid out.
        auto* canvas = label->gameObject()->GetComponentInParent<host::ui::Canvas>();
        // Canvas units times this factor give window pixels; a label without a canvas is taken as
        // one to one.
        const float scale = canvas ? canvas->scaleFactor() : 1;
        for (const host::ui::TextLine& line : layout.lines)
            for (const host::ui::PlacedRun& run : line.runs) {
                // Fonts are drawn at whole pixel sizes. Size 25 at scale 1.5 is 37.5 and is drawn
                // at 38, so the line comes out wider than the layout's own width scaled up.
                const int pixels = int(std::lround(float(run.face.size) * scale));
                // The run's right edge in pixels: its scaled start within the box plus its width
                // measured at the size it is drawn in.
                const float right =
                    (line.x + run.x) * scale +
                    fonts->Measure(run.text, pixels, run.face.bold, run.face.italic).x;
                // One pixel of slack: a box 200 wide at scale 1.5 ends at 300, so an edge at 301
                // still passes.
                if (right > box.width * scale + 1)
                    return "\"" + run.text + "\" drawn past its box at " + std::to_string(pixels) +
                           " px (" + std::to_string(right) + " > " +
                           std::to_string(box.width * scale) + ")";
            }
        // Callers compare the result with "", so a failing check prints the reason itself.
        return "";
    }

    // SetUp hands this engine metrics that refer to the object in fonts, so fonts must not be
    // reset or replaced while the engine still lays out text.
    host::Engine engine;
    std::unique_ptr<host::sdl::SdlText> fonts;
};

TEST_P(TextFit, EveryTextOfTheTableAndEveryToastFitsItsBox) {
    Bus::LoadingView* loading = Bus::LoadingView::OpenView();
    // Brings up the error state, whose labels and buttons are measured too. The empty strings do
    // not matter, since Cut puts its own text into a label.
    loading->ShowError("", {}, {}, [] {});
    Bus::LoginGateway* gateway = ShowSignInScreen();
    tangle::EnsureToast();
    tangle::Toast* toast = tangle::Toast::Instance();
    Bus::PaymentWaitingOverlay::Show("");
    Bus::RuntimeToastOverlay::Show("x");
    tangle::GiftCodeView::OpenView();
    tangle::SettingView::OpenView();
    // The views opened above stay open together, and get one frame before the first label is
    // looked up.
    engine.Step(1 / 60.f);

    // A Box is a function, so the label is looked up when it is measured and not while the table
    // is built. These lambdas refer to the local pointers above and must not outlive this test
    // body.
    const Box status = [&] { return loading->statusText.get(); };
    const Box errorText = [&] { return loading->errorText.get(); };
    const Box signInStatus = [&] { return gateway->statusText.get(); };
    const Box overlay = [] { return Bus::PaymentWaitingOverlay::MessageLabel(); };
    const Box gameToast = [&] { return toast->text.get(); };
    const Box runtimeToast = [] { return Bus::RuntimeToastOverlay::Instance()->messageText.get(); };
    const Box giftStatus = [] { return tangle::GiftCodeView::Instance()->statusText.get(); };
    // For texts that may appear in either toast: gives two entries with the same key, one for each
    // box.
    auto both = [&](std::string key) {
        return std::vector<std::pair<std::string, Box>>{{key, gameToast}, {key, runtimeToast}};
    };

    // Where each entry of the table is shown.
    std::multimap<std::string, Box> shownIn = {
        {K::LoadingTitle, [&] { return loading->loadingText.get(); }},
        {K::LoadingDefaultStatus, status},
        {K::LoadingDefaultStatus, [&] { return loading->tipText.get(); }},
        {K::LoadingStatusInitializing, status},
        {K::LoadingStatusPreparingLogin, status},
        {K::LoadingStatusCheckingGoogle, status},
        {K::LoadingStatusFetchingLegal, status},
        {K::LoadingStatusVerifyingLogin, status},
        {K::LoadingStatusPreparingServices, status},
        {K::LoadingStatusSyncingAccount, status},
        {K::LoadingStatusFinalizing, status},
        {K::LoadingStatusEnteringGame, status},
        {K::GoogleLoginStatusSuccess, status},
        {K::LoadingErrorMessage, errorText},
        {K::LoadingServerUnreachable, errorText},
        {K::LoadingErrorTip, [&] { return loading->errorTipText.get(); }},
        {K::LoadingRetryButton, [&] { return LabelOf(loading->retryButton.get()); }},
        {K::LoadingPlayOfflineButton, [&] { return LabelOf(loading->playOfflineButton.get()); }},
        {K::LoadingQuitButton, [&] { return LabelOf(loading->quitButton.get()); }},
        {K::GoogleLoginTitle, [&] { return gateway->titleText.get(); }},
        {K::GoogleLoginDescription, [&] { return gateway->descriptionText.get(); }},
        {K::GoogleLoginButton, [&] { return gateway->signInButtonText.get(); }},
        {K::GoogleLoginAgreementPrefix, [&] { return gateway->agreementPrefixText.get(); }},
        {K::GoogleLoginAgreementConnector, [&] { return gateway->agreementConnectorText.get(); }},
        {K::GoogleLoginTermsTitle, [&] { return gateway->termsLinkText.get(); }},
        {K::GoogleLoginPrivacyTitle, [&] { return gateway->privacyLinkText.get(); }},
        {K::GoogleLoginTapToClose, [&] { return gateway->legalPopupTapHintText.get(); }},
        {K::GoogleLoginStatusPrompt, signInStatus},
        {K::GoogleLoginStatusOpening, signInStatus},
        {K::GoogleLoginStatusCanceled, signInStatus},
        {K::GoogleLoginStatusFailed, signInStatus},
        {K::GoogleLoginStatusSuccess, signInStatus},
        {K::GoogleLoginLegalFailed, signInStatus},
        {K::PaymentProcessing, overlay},
        {K::PaymentConfirming, overlay},
        {K::GiftCodeFailedRetry, giftStatus},
        {K::GiftCodeInvalidReward, giftStatus},
        {K::GiftCodeNeedsServer, giftStatus},
        {K::OnlineRetryFailed, giftStatus},
    };
    // A key may have several boxes, which is why the table is a multimap. OnlineRetryFailed ends
    // up with three: the gift code status above and the two toasts added here.
    for (const char* key :
         {K::GoogleLoginAgreementRequired, K::PaymentCanceled, K::PurchaseStartFailed,
          K::PaymentPending, K::PaymentTimeout, K::PaymentDeclined, K::PurchaseNeedsServer,
          K::GiftCodeEmpty, K::OnlineSessionExpired, K::OnlineNowOffline, K::OnlineBackOnline,
          K::OnlineRetryFailed})
        for (auto& entry : both(key))
            shownIn.insert(entry);

    // Collects the keys that have been measured, for the completeness check further down.
    std::set<std::string> placed;
    for (const auto& [key, box] : shownIn) {
        placed.insert(key);
        // EXPECT lets the loop go on, so one run lists the texts that do not fit instead of
        // stopping at the first.
        EXPECT_EQ(Cut(box(), Bus::ConfigCtrl::GetStringByKey(key)), "") << key;
    }
    // The two texts a redemption joins, with a summary of every kind of reward.
    const std::string redeemed = Bus::ConfigCtrl::GetStringByKey(K::GiftCodeSuccessPrefix);
    // These two are shown joined, not alone, so they are missing from shownIn and have to be
    // marked by hand. Without that, the completeness check would report them.
    placed.insert(K::GiftCodeSuccessPrefix);
    placed.insert(K::GiftCodeRewardsReceived);
    for (const std::string& message :
         {redeemed + "Coins x100, Shuffle x2, Collect x1",
          redeemed + Bus::ConfigCtrl::GetStringByKey(K::GiftCodeRewardsReceived)})
        for (const Box& box : {gameToast, runtimeToast})
            EXPECT_EQ(Cut(box(), message), "") << message;
    // Guards the list itself: a text added to the table fails here until it is given a box in
    // shownIn or is marked as placed.
    for (const auto& [key, text] : Bus::ConfigCtrl::TextMap())
        EXPECT_TRUE(placed.count(key)) << key << " is shown nowhere this test looks";

    // The game's own toasts.
    using tangle::GameManager;
    using tangle::GameplayToolConfig;
    // These are constants in the code and not entries of the table, so the completeness check does
    // not cover them: a new toast of this kind has to be added here by hand.
    for (const char* message :
         {GameplayToolConfig::NotEnoughCoinsText, GameplayToolConfig::NoNeedShuffleText,
          GameplayToolConfig::NoRollToCollectText, GameplayToolConfig::NoMatchKnotText,
          GameManager::LevelSkippedToast, GameManager::LevelUnreadableToast,
          GameManager::ProgressUnreadableToast, tangle::SettingView::SignOutUnavailable,
          tangle::SettingView::SignOutFailed})
        EXPECT_EQ(Cut(gameToast(), message), "") << message;

    // The settings' own texts: the sign-out question and the buttons, in their boxes.
    host::GameObject* settings = tangle::SettingView::Instance()->gameObject();
    // Each label gets back the text it already holds, so the view's own wording is measured.
    for (host::ui::Text* label : settings->GetComponentsInChildren<host::ui::Text>(true))
        EXPECT_EQ(Cut(label, label->text), "") << label->gameObject()->name();
}

// Runs the test once per size, each time with a new engine. The number at the end of a test's name
// is the index into Sizes, so /1 is the 360 x 640 window.
INSTANTIATE_TEST_SUITE_P(Windows, TextFit, ::testing::ValuesIn(Sizes));

} // namespace
