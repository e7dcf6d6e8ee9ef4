/*
 * Checks the text lookup behind the interface: a known key gives its text, and an unknown key
 * comes back unchanged. The second test relies on that fallback, since a text equal to its key
 * reveals a missing entry. It also checks spacing and ellipses for the keys it lists.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"

using Bus::ConfigCtrl;
using Bus::CustomLanguageKey;

TEST(ConfigCtrl, LooksUpKeysAndReturnsUnknownOnesUnchanged) {
    struct Case {
        std::string key, expected;
    };
    // The match is case-sensitive, so Loading_Title is unknown although loading_title is not. An
    // empty key takes the same path as an unknown one and returns an empty string.
    const Case cases[] = {
        {"loading_title", "Loading"},
        {"no_such_key", "no_such_key"},
        {"Loading_Title", "Loading_Title"},
        {"", ""},
        {CustomLanguageKey::GiftCodeSuccessPrefix, "Redeemed: "},
        {CustomLanguageKey::PaymentProcessing, "Processing purchase..."},
        {CustomLanguageKey::GoogleLoginDescription,
         "Account sync, payment recovery, and cloud save require Google sign-in."},
        {CustomLanguageKey::PaymentTimeout,
         "Not confirmed yet. Your coins arrive once the server confirms."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfigCtrl::GetStringByKey(c.key), c.expected) << c.key;
}

TEST(ConfigCtrl, EveryKeyCallersNameHasATrimmedTextOfItsOwn) {
    using K = CustomLanguageKey;
    // The list is kept by hand, so a key added to the class is checked here only once it is
    // entered too.
    const char* keys[] = {
        K::LoadingTitle,
        K::LoadingDefaultStatus,
        K::LoadingStatusInitializing,
        K::LoadingStatusPreparingLogin,
        K::LoadingStatusCheckingGoogle,
        K::LoadingStatusFetchingLegal,
        K::LoadingStatusVerifyingLogin,
        K::LoadingStatusPreparingServices,
        K::LoadingStatusSyncingAccount,
        K::LoadingStatusFinalizing,
        K::LoadingStatusEnteringGame,
        K::LoadingErrorMessage,
        K::LoadingErrorTip,
        K::LoadingRetryButton,
        K::LoadingQuitButton,
        K::GoogleLoginTitle,
        K::GoogleLoginDescription,
        K::GoogleLoginButton,
        K::GoogleLoginAgreementPrefix,
        K::GoogleLoginAgreementConnector,
        K::GoogleLoginTermsTitle,
        K::GoogleLoginPrivacyTitle,
        K::GoogleLoginTapToClose,
        K::GoogleLoginAgreementRequired,
        K::GoogleLoginStatusPrompt,
        K::GoogleLoginStatusOpening,
        K::GoogleLoginStatusCanceled,
        K::GoogleLoginStatusFailed,
        K::GoogleLoginStatusSuccess,
        K::GoogleLoginLegalFailed,
        K::PaymentProcessing,
        K::PaymentCanceled,
        K::PurchaseStartFailed,
        K::PaymentPending,
        K::PaymentConfirming,
        K::PaymentTimeout,
        K::GiftCodeEmpty,
        K::GiftCodeFailedRetry,
        K::GiftCodeInvalidReward,
        K::GiftCodeRewardsReceived,
        K::GiftCodeSuccessPrefix,
    };
    for (const char* key : keys) {
        std::string text = ConfigCtrl::GetStringByKey(key);
        // This has to stop the test, because front() and back() below need a text with at least
        // one character.
        ASSERT_FALSE(text.empty()) << key;
        EXPECT_NE(text, key) << "no text: the lookup fell back to the key";
        // Only the redeem prefix ends in the space that parts it from the reward.
        bool trimmed = !std::isspace(static_cast<unsigned char>(text.front())) &&
                       !std::isspace(static_cast<unsigned char>(text.back()));
        // Comparing the two flags checks both directions: the prefix must have outer space, and
        // the other texts must not. "Redeemed: " ends in a space, so both sides are false.
        // Wrapping the key in a std::string makes the comparison look at characters, not
        // addresses.
        EXPECT_EQ(trimmed, std::string(key) != K::GiftCodeSuccessPrefix) << key;
        EXPECT_EQ(text.find("\xE2\x80\xA6"), std::string::npos) << "ellipses are three dots";
    }
}
