// The store's answers as plain records, delivered on the main thread.
#pragma once

#include <optional>
#include <string>

namespace Bus {

struct PlatformPurchaseRecord {
    std::string ProductId;
    std::string PurchaseToken;
    std::string OrderId;             // may be empty for a pending purchase
    std::string PurchaseState;       // "PURCHASED", "PENDING" or "UNSPECIFIED"
    std::string ObfuscatedAccountId; // the server order number the purchase was launched with
};

struct PlatformPurchaseResult {
    bool Success = false;
    bool UserCancelled = false;
    bool AlreadyOwned = false;
    std::string ErrorMessage;
    std::optional<PlatformPurchaseRecord> Purchase;
};

// The library's purchase state as text: 1 purchased, 2 pending, anything else unspecified.
inline const char* PurchaseStateName(int state) {
    return state == 1 ? "PURCHASED" : state == 2 ? "PENDING" : "UNSPECIFIED";
}

} // namespace Bus
