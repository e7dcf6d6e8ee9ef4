// The interfaces through which the store's billing library answers. The library calls them
// on a thread of its own, never on the caller's; an implementation hands the work on.
#pragma once

#include <string>
#include <vector>

#include "bus/billing/library/BillingResult.h"
#include "bus/billing/library/ProductDetails.h"
#include "bus/billing/library/Purchase.h"

namespace Bus::BillingLibrary {

class BillingClientStateListener {
  public:
    virtual ~BillingClientStateListener() = default;
    virtual void onBillingSetupFinished(const BillingResult& billingResult) = 0;
    // The connection was lost; calls fail until it is back.
    virtual void onBillingServiceDisconnected() = 0;
};

class ProductDetailsResponseListener {
  public:
    virtual ~ProductDetailsResponseListener() = default;
    virtual void
    onProductDetailsResponse(const BillingResult& billingResult,
                             const QueryProductDetailsResult& productDetailsResult) = 0;
};

// Every outcome of a launched purchase, and purchases the store completes later (a pending
// payment that cleared).
class PurchasesUpdatedListener {
  public:
    virtual ~PurchasesUpdatedListener() = default;
    virtual void onPurchasesUpdated(const BillingResult& billingResult,
                                    const std::vector<Purchase>& purchases) = 0;
};

class PurchasesResponseListener {
  public:
    virtual ~PurchasesResponseListener() = default;
    virtual void onQueryPurchasesResponse(const BillingResult& billingResult,
                                          const std::vector<Purchase>& purchases) = 0;
};

class ConsumeResponseListener {
  public:
    virtual ~ConsumeResponseListener() = default;
    virtual void onConsumeResponse(const BillingResult& billingResult,
                                   const std::string& purchaseToken) = 0;
};

class AcknowledgePurchaseResponseListener {
  public:
    virtual ~AcknowledgePurchaseResponseListener() = default;
    virtual void onAcknowledgePurchaseResponse(const BillingResult& billingResult) = 0;
};

} // namespace Bus::BillingLibrary
