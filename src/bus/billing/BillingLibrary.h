// The store's billing library as the billing bridge reaches it through the engine's native
// plugins: the class and method names, the response codes, and the JSON shapes in which
// product details and purchases cross the boundary. The device's library and the desktop's
// store stand-in both speak exactly this.
//
// Static methods of ClientClass (first argument: the client handle, except for build):
//   build(activity, purchasesUpdatedListener) → client handle (int64)
//   startConnection(client, stateListener)
//   queryProductDetailsAsync(client, productIdsJson, detailsListener)
// Lists travel as {"items":[…]} (ProductIdList, ProductDetailsList, PurchaseList).
//   launchBillingFlow(client, activity, productId, offerToken, obfuscatedAccountId)
//       → BillingResult as JSON text
//   queryPurchasesAsync(client, productType, purchasesListener)
// Listeners are NativeProxy objects, called on the library's own thread with
// (responseCode int64, debugMessage string[, JSON text]):
//   onBillingSetupFinished, onBillingServiceDisconnected (no arguments),
//   onProductDetailsResponse (details list), onPurchasesUpdated and onQueryPurchasesResponse
//   (purchase list).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/Record.h"

namespace Bus::BillingLibrary {

inline constexpr const char* ClientClass = "com.android.billingclient.api.BillingClient";
inline constexpr const char* ProductTypeInApp = "inapp";

enum ResponseCode : int {
    ServiceDisconnected = -1,
    Ok = 0,
    UserCanceled = 1,
    ServiceUnavailable = 2,
    BillingUnavailable = 3,
    ItemUnavailable = 4,
    DeveloperError = 5,
    Error = 6,
    ItemAlreadyOwned = 7,
    ItemNotOwned = 8,
};

struct BillingResult {
    int32_t responseCode = Error;
    std::string debugMessage;
    TANGLE_RECORD(BillingResult, responseCode, debugMessage)
};

struct OneTimePurchaseOfferDetails {
    std::string formattedPrice;
    int64_t priceAmountMicros = 0;
    std::string priceCurrencyCode;
    std::string offerToken;
    TANGLE_RECORD(OneTimePurchaseOfferDetails, formattedPrice, priceAmountMicros, priceCurrencyCode,
                  offerToken)
};

struct ProductDetails {
    std::string productId;
    std::string productType;
    std::string title;
    std::optional<OneTimePurchaseOfferDetails> oneTimePurchaseOfferDetails;
    TANGLE_RECORD(ProductDetails, productId, productType, title, oneTimePurchaseOfferDetails)
};

struct AccountIdentifiers {
    std::string obfuscatedAccountId;
    TANGLE_RECORD(AccountIdentifiers, obfuscatedAccountId)
};

struct Purchase {
    std::vector<std::string> products;
    std::string purchaseToken;
    std::string orderId;
    int32_t purchaseState = 0; // 1 purchased, 2 pending
    int64_t purchaseTime = 0;
    std::optional<AccountIdentifiers> accountIdentifiers;
    TANGLE_RECORD(Purchase, products, purchaseToken, orderId, purchaseState, purchaseTime,
                  accountIdentifiers)
};

struct ProductIdList {
    std::vector<std::string> items;
    TANGLE_RECORD(ProductIdList, items)
};

struct ProductDetailsList {
    std::vector<ProductDetails> items;
    TANGLE_RECORD(ProductDetailsList, items)
};

struct PurchaseList {
    std::vector<Purchase> items;
    TANGLE_RECORD(PurchaseList, items)
};

} // namespace Bus::BillingLibrary
