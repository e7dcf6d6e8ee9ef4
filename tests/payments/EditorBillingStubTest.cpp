// The billing of a build without a store: no prices, every purchase paid at once under a fresh
// token no store issued, nothing to restore.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>

#include "bus/billing/EditorBillingStub.h"
#include "bus/commerce/RechargeProductDefinition.h"
#include "host/engine/Engine.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace {

class StubRunner : public host::ComponentOf<StubRunner> {};

Bus::RechargeProductDefinition Pack(const std::string& productId) {
    Bus::RechargeProductDefinition pack;
    pack.ProductId = productId;
    return pack;
}

} // namespace

TEST(EditorBillingStub, KnowsEveryProductWithoutAPriceOnceInitialized) {
    host::Engine engine;
    auto* runner = host::GameObject::Create("Runner")->AddComponent<StubRunner>();
    Bus::EditorBillingStub stub;
    EXPECT_TRUE(stub.IsAvailable());
    EXPECT_FALSE(stub.IsReady());
    Bus::RechargeProductDefinition one = Pack("coins_pack_1"), none = Pack("");
    std::optional<std::pair<bool, std::string>> outcome;
    stub.Initialize(*runner, {&one, &none, nullptr},
                    [&](bool ok, const std::string& message) { outcome.emplace(ok, message); });
    EXPECT_EQ(outcome, std::pair(true, std::string())) << "at once";
    EXPECT_TRUE(stub.IsReady());
    EXPECT_EQ(stub.GetLocalizedPrice("coins_pack_1"), "");
    EXPECT_EQ(stub.GetLocalizedPrice("coins_pack_2"), "");

    bool restored = false;
    stub.RestorePurchases(*runner, [&](const auto& list) {
        restored = true;
        EXPECT_TRUE(list.empty());
    });
    EXPECT_TRUE(restored) << "at once";
}

TEST(EditorBillingStub, APurchaseIsPaidAtOnceUnderAFreshTokenNoStoreIssued) {
    host::Engine engine;
    auto* runner = host::GameObject::Create("Runner")->AddComponent<StubRunner>();
    Bus::EditorBillingStub stub;
    Bus::RechargeProductDefinition pack = Pack("coins_pack_3");
    struct Case {
        const Bus::RechargeProductDefinition* definition;
        const char* accountId;
        const char* productId;
    };
    const Case cases[] = {{&pack, "TO-order-1", "coins_pack_3"},
                          {&pack, "TO-order-2", "coins_pack_3"},
                          {nullptr, "", ""}};
    std::set<std::string> tokens;
    for (const auto& c : cases) {
        const int64_t before = Bus::EditorBillingStub::LocalTicksNow();
        std::optional<Bus::PlatformPurchaseResult> result;
        stub.Purchase(*runner, c.definition, c.accountId,
                      [&](const Bus::PlatformPurchaseResult& r) { result = r; });
        const int64_t after = Bus::EditorBillingStub::LocalTicksNow();
        ASSERT_TRUE(result) << "at once";
        ASSERT_TRUE(result->Success);
        EXPECT_FALSE(result->UserCancelled || result->AlreadyOwned);
        EXPECT_EQ(result->ErrorMessage, "");
        const Bus::PlatformPurchaseRecord& record = *result->Purchase;
        EXPECT_EQ(record.ProductId, c.productId);
        EXPECT_EQ(record.ObfuscatedAccountId, c.accountId);
        EXPECT_EQ(record.PurchaseState, "PURCHASED");
        EXPECT_TRUE(std::regex_match(record.PurchaseToken, std::regex("[0-9a-f]{32}")))
            << record.PurchaseToken;
        tokens.insert(record.PurchaseToken);
        ASSERT_EQ(record.OrderId.rfind(Bus::EditorBillingStub::OrderIdPrefix, 0), 0u);
        const int64_t ticks = std::stoll(record.OrderId.substr(7));
        EXPECT_GE(ticks, before);
        EXPECT_LE(ticks, after);
    }
    EXPECT_EQ(tokens.size(), 3u) << "a new token each time";
    stub.Purchase(*runner, &pack, "TO-x", nullptr); // no callback: nothing happens
}

// The order ids count local time from the first day of year 1, in 100 ns ticks.
TEST(EditorBillingStub, OrderIdTicksCountLocalTimeFromTheFirstDayOfYearOne) {
    const int64_t ticks = Bus::EditorBillingStub::LocalTicksNow();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int64_t localSeconds = int64_t(now) + local.tm_gmtoff;
    // 719162 days from 0001-01-01 to 1970-01-01.
    const int64_t expected = (719162LL * 86400 + localSeconds) * 10'000'000;
    EXPECT_NEAR(double(ticks), double(expected), 2.0 * 10'000'000) << "within two seconds";
}
