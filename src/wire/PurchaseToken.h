// The purchase token of the desktop store stand-in: base64url(payload JSON) + "." +
// base64url(HMAC-SHA256 of that first part with the store key). The stand-in issues
// tokens, the game server verifies them; a token whose signature does not match was
// forged or altered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Record.h"

namespace Bus {

struct PurchasePayload {
    std::string product_id;
    std::string order_id;              // the store's order id
    std::string obfuscated_account_id; // the server's order number the purchase was launched with
    int32_t purchase_state = 1;        // PurchaseToken::Purchased or Pending
    int64_t purchase_time = 0;         // Unix milliseconds
    std::string nonce;                 // makes every token unique
    TANGLE_RECORD(PurchasePayload, product_id, order_id, obfuscated_account_id, purchase_state,
                  purchase_time, nonce)
};

class PurchaseToken {
  public:
    static constexpr int Purchased = 1;
    static constexpr int Pending = 2;

    static std::string Issue(const PurchasePayload& payload, const std::string& storeKey);
    // The payload of a genuine token; nullopt and the reason in *error otherwise.
    static std::optional<PurchasePayload> Verify(const std::string& token,
                                                 const std::string& storeKey, std::string* error);
};

} // namespace Bus
