// StorePurchasesFile: the desktop store's durable record of the player's unconsumed purchases,
// and of when the store settles each pending one (its own clock, so a payment clears whether
// or not the game runs), one JSON file in the data folder. Every change is a locked
// read-modify-write that replaces the file atomically (written beside it, synced, renamed), so a
// process killed at any moment leaves either the old or the new list, and the store and the
// server's consumption (possibly another process) never interleave.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wire/Record.h"

namespace tangle::shop {

struct StoredAccount {
    std::string obfuscatedAccountId;
    TANGLE_RECORD(StoredAccount, obfuscatedAccountId)
};

// One purchase as the store keeps it; the store reports it to the game as the billing
// library's Purchase.
struct StoredPurchase {
    std::vector<std::string> products;
    std::string purchaseToken;
    std::string orderId;
    int32_t purchaseState = 0; // the library's PurchaseState: 1 purchased, 2 pending
    int64_t purchaseTime = 0;
    std::optional<StoredAccount> accountIdentifiers;
    bool acknowledged = false;
    TANGLE_RECORD(StoredPurchase, products, purchaseToken, orderId, purchaseState, purchaseTime,
                  accountIdentifiers, acknowledged)
};

// When the store settles a pending purchase by itself: wall time in milliseconds since 1970.
struct PendingSettlement {
    std::string orderId;
    int64_t settleAtMillis = 0;
    TANGLE_RECORD(PendingSettlement, orderId, settleAtMillis)
};

class StorePurchasesFile {
  public:
    static constexpr const char* FileName = "store-purchases.json";

    explicit StorePurchasesFile(std::filesystem::path file) : file_(std::move(file)) {}

    std::vector<StoredPurchase> Read() const;
    std::vector<PendingSettlement> Settlements() const;
    // Runs change on the current list under the lock and writes the result; false (and the
    // file untouched) when it cannot be written. Settlements of purchases that are no longer
    // pending are dropped.
    bool Update(const std::function<void(std::vector<StoredPurchase>&)>& change,
                std::string* error = nullptr) const;
    bool UpdateAll(const std::function<void(std::vector<StoredPurchase>&,
                                            std::vector<PendingSettlement>&)>& change,
                   std::string* error = nullptr) const;
    // Removes a purchase: it is no longer owned. True also when it was gone already.
    bool Consume(const std::string& purchaseToken, std::string* error = nullptr) const;

    const std::filesystem::path& File() const { return file_; }

  private:
    std::filesystem::path file_;
};

} // namespace tangle::shop
