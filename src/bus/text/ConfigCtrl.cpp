/*
 * Keeps the online layer's English texts in one constant map and answers lookups from it. The map
 * is built when first asked for, and lookups read that same copy. GetStringByKey hands out its own
 * string each time, while TextMap exposes the table itself for reading.
 */
#include "bus/text/ConfigCtrl.h"

#include "bus/text/CustomLanguageKey.h"

namespace Bus {

// The static local is built by the first call and kept for the rest of the run; the language
// guarantees a single build even if several threads arrive together. Later calls cost only the
// return of a reference.
const std::unordered_map<std::string, std::string>& ConfigCtrl::TextMap() {
    // Keys must differ from one another: of two rows with equal keys only one would be kept, and
    // the standard does not say which. The trailing space in "Redeemed: " is part of the text, so
    // trimming it would run the prefix into whatever is appended.
    static const std::unordered_map<std::string, std::string> table = {
        {CustomLanguageKey::LoadingTitle, "Loading"},
        {CustomLanguageKey::LoadingDefaultStatus, "Preparing"},
        {CustomLanguageKey::LoadingStatusInitializing, "Initializing"},
        {CustomLanguageKey::LoadingStatusPreparingLogin, "Preparing login"},
        {CustomLanguageKey::LoadingStatusCheckingGoogle, "Checking Google account"},
        {CustomLanguageKey::LoadingStatusFetchingLegal, "Loading terms"},
        {CustomLanguageKey::LoadingStatusVerifyingLogin, "Verifying login"},
        {CustomLanguageKey::LoadingStatusPreparingServices, "Preparing services"},
        {CustomLanguageKey::LoadingStatusSyncingAccount, "Syncing account"},
        {CustomLanguageKey::LoadingStatusFinalizing, "Finalizing"},
        {CustomLanguageKey::LoadingStatusEnteringGame, "Entering game"},
        {CustomLanguageKey::LoadingErrorMessage, "Initialization failed."},
        {CustomLanguageKey::LoadingErrorTip, "Check network connection and retry."},
        {CustomLanguageKey::LoadingRetryButton, "Retry"},
        {CustomLanguageKey::LoadingQuitButton, "Quit"},
        {CustomLanguageKey::GoogleLoginTitle, "Sign in with Google"},
        {CustomLanguageKey::GoogleLoginDescription,
         "Account sync, payment recovery, and cloud save require Google sign-in."},
        {CustomLanguageKey::GoogleLoginButton, "Continue with Google"},
        {CustomLanguageKey::GoogleLoginAgreementPrefix, "Agree to"},
        {CustomLanguageKey::GoogleLoginAgreementConnector, "and"},
        {CustomLanguageKey::GoogleLoginTermsTitle, "Terms of Service"},
        {CustomLanguageKey::GoogleLoginPrivacyTitle, "Privacy Policy"},
        {CustomLanguageKey::GoogleLoginTapToClose, "Tap outside to close"},
        {CustomLanguageKey::GoogleLoginAgreementRequired, "Please agree to the terms first."},
        {CustomLanguageKey::GoogleLoginStatusPrompt, "Please complete Google sign-in."},
        {CustomLanguageKey::GoogleLoginStatusOpening, "Opening Google sign-in..."},
        {CustomLanguageKey::GoogleLoginStatusCanceled, "Google sign-in canceled."},
        {CustomLanguageKey::GoogleLoginStatusFailed, "Google sign-in failed."},
        {CustomLanguageKey::GoogleLoginStatusSuccess, "Sign-in successful."},
        {CustomLanguageKey::GoogleLoginLegalFailed, "Terms failed to load."},
        {CustomLanguageKey::PaymentProcessing, "Processing purchase..."},
        {CustomLanguageKey::PaymentCanceled, "Purchase canceled."},
        {CustomLanguageKey::PurchaseStartFailed, "Unable to start purchase."},
        {CustomLanguageKey::PaymentPending, "Payment pending. Your coins arrive once it clears."},
        {CustomLanguageKey::PaymentConfirming, "Payment received. Waiting for confirmation..."},
        {CustomLanguageKey::PaymentTimeout,
         "Not confirmed yet. Your coins arrive once the server confirms."},
        {CustomLanguageKey::GiftCodeEmpty, "Please enter a gift code."},
        {CustomLanguageKey::GiftCodeFailedRetry, "Redeem failed. Please try again later."},
        {CustomLanguageKey::GiftCodeInvalidReward, "Reward configuration is invalid."},
        {CustomLanguageKey::GiftCodeRewardsReceived, "Rewards delivered."},
        {CustomLanguageKey::GiftCodeSuccessPrefix, "Redeemed: "},
        {CustomLanguageKey::LoadingServerUnreachable, "Cannot reach the game server."},
        {CustomLanguageKey::LoadingPlayOfflineButton, "Play offline"},
        {CustomLanguageKey::PaymentDeclined,
         "The store declined the payment. You were not charged."},
        {CustomLanguageKey::PurchaseNeedsServer,
         "Playing offline: buying coins needs the game server."},
        {CustomLanguageKey::OnlineNowOffline, "Playing offline. Progress stays on this device."},
        {CustomLanguageKey::OnlineBackOnline, "Back online."},
        {CustomLanguageKey::OnlineRetryFailed, "Still cannot reach the game server."},
        {CustomLanguageKey::GiftCodeNeedsServer,
         "Gift codes need the game server. Sign in to claim one."},
        {CustomLanguageKey::OnlineSessionExpired,
         "Online sign-in expired. Playing offline; progress stays on this device."},
    };
    // The table is const and static, so references and iterators into it stay valid after the call
    // returns.
    return table;
}

// Matching is exact, so case and spaces count. The key LoadingRetryButton gives "Retry", whereas a
// string that matches no row, say "Hello", comes back as "Hello"; a caller therefore cannot tell a
// missing text from a found one by the result alone.
std::string ConfigCtrl::GetStringByKey(const std::string& key) {
    // An empty key has no name to show in place of a text, so it ends here with an empty string
    // and the table is not consulted.
    if (key.empty()) return {};
    const auto& table = TextMap();
    // The map is const, so find is used: operator[] would add a row for an unknown key and does
    // not compile here.
    auto it = table.find(key);
    // Both branches copy into the returned string, so the result does not depend on how long the
    // caller's key lives.
    return it == table.end() ? key : it->second;
}

} // namespace Bus
