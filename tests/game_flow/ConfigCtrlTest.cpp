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
         "Payment confirmation timed out. Please check again later."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfigCtrl::GetStringByKey(c.key), c.expected) << c.key;
}

TEST(ConfigCtrl, TableHoldsFortyOneTrimmedTextsExceptTheRedeemPrefix) {
    const auto& table = ConfigCtrl::TextMap();
    EXPECT_EQ(table.size(), 41u);
    for (const auto& [key, text] : table) {
        ASSERT_FALSE(text.empty()) << key;
        bool trimmed = !std::isspace(static_cast<unsigned char>(text.front())) &&
                       !std::isspace(static_cast<unsigned char>(text.back()));
        EXPECT_EQ(trimmed, key != CustomLanguageKey::GiftCodeSuccessPrefix) << key;
        EXPECT_EQ(text.find("\xE2\x80\xA6"), std::string::npos) << "ellipses are three dots";
    }
}
