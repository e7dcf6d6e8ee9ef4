/*
 * Answers each billing call on the spot, before the call returns, so a caller's callback runs
 * inside its own request. Initialize records the product ids with empty prices and turns the stub
 * ready; Purchase builds a paid record from random and clock values; a restore yields an empty
 * list.
 */
#include "bus/billing/EditorBillingStub.h"

#include <chrono>
#include <ctime>

#include "bus/commerce/RechargeProductDefinition.h"
#include "wire/Crypto.h"

namespace Bus {

void EditorBillingStub::Initialize(host::Component&,
                                   const std::vector<const RechargeProductDefinition*>& products,
                                   BillingInitializeCallback callback) {
    for (const auto* product : products)
        if (product && !product->Id().empty()) prices_[product->Id()] = "";
    isReady_ = true;
    if (callback) callback(true, "");
}

std::string EditorBillingStub::GetLocalizedPrice(const std::string& productId) const {
    auto price = prices_.find(productId);
    return price == prices_.end() ? "" : price->second;
}

// Without a callback nothing is built. A null definition still succeeds, with an empty product id
// in the record.
void EditorBillingStub::Purchase(host::Component&, const RechargeProductDefinition* definition,
                                 const std::string& obfuscatedAccountId,
                                 PurchaseCallback callback) {
    if (!callback) return;
    PlatformPurchaseRecord record;
    record.ProductId = definition ? definition->Id() : "";
    record.PurchaseToken = Crypto::RandomHex(16);
    record.OrderId = OrderIdPrefix + std::to_string(LocalTicksNow());
    record.PurchaseState = "PURCHASED";
    record.ObfuscatedAccountId = obfuscatedAccountId;
    PlatformPurchaseResult result;
    result.Success = true;
    result.Purchase = record;
    callback(result);
}

void EditorBillingStub::RestorePurchases(host::Component&, RestoreCallback callback) {
    if (callback) callback({});
}

// Adds the zone's offset to the UTC microseconds before scaling, ten ticks to a microsecond. At
// the 1970 epoch in a zone one hour ahead, 3600 s adds 36,000,000,000 ticks, giving
// 621,356,004,000,000,000.
int64_t EditorBillingStub::LocalTicksNow() {
    using namespace std::chrono;
    constexpr int64_t TicksAt1970 = 621'355'968'000'000'000;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    return TicksAt1970 + (micros + int64_t(local.tm_gmtoff) * 1'000'000) * 10;
}

} // namespace Bus
