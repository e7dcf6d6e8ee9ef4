/*
 * Runs purchases against the store as a chain of asynchronous steps: connect, query product
 * details, launch the flow, take the purchase update. Initialize walks the first two steps to fill
 * the price and detail tables; Purchase launches directly when the details are there and otherwise
 * walks the same steps for its one product. The shared steps therefore tell the two uses apart by
 * purchaseCallback: when it is set, a purchase is waiting and must be continued or failed.
 * Callbacks are moved out of their fields before they are called, so an answer is given once and
 * the callback may start a new request.
 */
#include "bus/billing/GooglePlayBillingBridge.h"

#include "bus/billing/GooglePlayBillingListeners.h"

#include <algorithm>
#include <utility>

#include "bus/commerce/RechargeProductDefinition.h"
#include "host/Log.h"

namespace Bus {

namespace BL = BillingLibrary;

namespace {

const char* Bool(bool v) {
    return v ? "True" : "False";
}
// Makes an empty value visible in the log, where it would otherwise look like a broken line.
std::string Mark(const std::string& v) {
    return v.empty() ? "<empty>" : v;
}
std::string Join(const std::vector<std::string>& ids) {
    std::string joined;
    for (const auto& id : ids)
        joined += (joined.empty() ? "" : ", ") + id;
    return joined;
}
} // namespace

GooglePlayBillingBridge::GooglePlayBillingBridge(host::NativePlugins& plugins)
    : plugins_(plugins) {}

GooglePlayBillingBridge::~GooglePlayBillingBridge() = default;

// Fetches the queue on the first call and keeps it, so both Initialize and Purchase can call this
// and a purchase doesn't depend on an earlier Initialize.
bool GooglePlayBillingBridge::EnsureDispatcher() {
    if (!dispatcherQueue)
        dispatcherQueue = BillingCallbackDispatcher::EnsureInstance().SharedQueue();
    return true;
}

std::string GooglePlayBillingBridge::LoadedIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, details] : productDetailsById)
        ids.push_back(id);
    return Join(ids);
}

// Empty when no purchase is pending. It reads pendingPurchaseDefinition, so the definition must
// stay alive until the purchase is answered.
std::string GooglePlayBillingBridge::PendingProductId() const {
    return pendingPurchaseDefinition ? pendingPurchaseDefinition->Id() : "";
}

// ---------------------------------------------------------------- initialize and connect

void GooglePlayBillingBridge::Initialize(
    host::Component&, const std::vector<const RechargeProductDefinition*>& products,
    BillingInitializeCallback callback) {
    EnsureDispatcher();
    initializeCallback = std::move(callback);
    localizedPrices.clear();
    productDetailsById.clear();
    lastProductIds.clear();
    // Drops nulls, empty ids and repeats while keeping the first-seen order: a, b, a, null becomes
    // a, b.
    for (const auto* product : products) {
        if (!product || product->Id().empty()) continue;
        if (std::find(lastProductIds.begin(), lastProductIds.end(), product->Id()) ==
            lastProductIds.end())
            lastProductIds.push_back(product->Id());
    }
    host::Log::Info("GooglePlayBillingBridge: initialize requested. productCount=" +
                    std::to_string(lastProductIds.size()) + " productIds=[" + Join(lastProductIds) +
                    "]");
    // With nothing to query the bridge counts as ready without ever having built a client.
    // Purchase tests both isReady and billingClient for this reason, and connects on demand.
    if (lastProductIds.empty()) {
        isReady = true;
        if (auto done = std::exchange(initializeCallback, nullptr)) done(true, "");
        return;
    }
    Connect();
}

// Serves Initialize and an on-demand purchase alike, so each failure answers both: the waiting
// purchase first, then the initialization. FailPendingPurchase is guarded by purchaseCallback so
// that a plain initialization doesn't log a failed purchase.
void GooglePlayBillingBridge::Connect() {
    host::NativeActivity activity = plugins_.CurrentActivity();
    if (activity.name.empty()) {
        if (purchaseCallback) FailPendingPurchase(false, NoActivityMessage);
        CompleteInitialization(false, NoActivityMessage);
        return;
    }
    host::Log::Info("GooglePlayBillingBridge: connecting billing client. activityPackage=" +
                    Mark(activity.name) + " productIds=[" + Join(lastProductIds) + "]");
    // The client is built once and reused by later connects. A build that yields none leaves
    // billingClient empty, so the next Connect tries again.
    if (!billingClient) {
        purchasesUpdatedListener = std::make_shared<BillingPurchasesUpdatedListener>(Self());
        BL::BillingClient::Builder builder = BL::BillingClient::newBuilder(activity);
        BL::PendingPurchasesParams::Builder params = BL::PendingPurchasesParams::newBuilder();
        builder.setListener(purchasesUpdatedListener);
        builder.enableAutoServiceReconnection();
        // Lets a one-time product be bought with a delayed payment; such a purchase can arrive in
        // the pending state.
        params.enableOneTimeProducts();
        builder.enablePendingPurchases(params.build());
        billingClient = builder.build();
        if (!billingClient) {
            if (purchaseCallback) FailPendingPurchase(false, ClientUnavailableMessage);
            CompleteInitialization(false, ClientUnavailableMessage);
            return;
        }
    }
    billingClient->startConnection(
        std::make_shared<BillingClientStateListener>(Self(), lastProductIds));
}

// A failed setup stops the chain here, with the store's own message when it has one. On success
// the ids handed in are queried, not lastProductIds.
void GooglePlayBillingBridge::OnSetupFinished(int code, const std::string& message,
                                              std::vector<std::string> ids) {
    host::Log::Info(
        "GooglePlayBillingBridge: billing setup finished. responseCode=" + std::to_string(code) +
        " debugMessage=" + Mark(message) + " productIds=[" + Join(ids) + "]");
    if (code != BL::Ok) {
        std::string why = message.empty() ? SetupFailedMessage : message;
        if (purchaseCallback) FailPendingPurchase(false, why);
        CompleteInitialization(false, why);
        return;
    }
    QueryDetails(ids);
}

// Clears readiness alone. The client and both tables stay, so GetLocalizedPrice keeps answering
// from the last loaded prices, while the next Purchase fails the isReady test and goes through
// QueryOnDemand and Connect with the same client.
void GooglePlayBillingBridge::OnDisconnected() {
    isReady = false;
    host::Log::Warning("GooglePlayBillingBridge: billing service disconnected; the next "
                       "purchase reconnects.");
}

// An empty list completes the initialization as a success without asking the store. Otherwise
// billingClient must exist: QueryOnDemand checks it, and a finished setup implies it.
void GooglePlayBillingBridge::QueryDetails(const std::vector<std::string>& ids) {
    if (ids.empty()) {
        CompleteInitialization(true, "");
        return;
    }
    host::Log::Info("GooglePlayBillingBridge: querying product details. productCount=" +
                    std::to_string(ids.size()) + " productIds=[" + Join(ids) + "]");
    std::vector<BL::QueryProductDetailsParams::Product> products;
    for (const auto& id : ids)
        products.push_back(BL::QueryProductDetailsParams::Product::newBuilder()
                               .setProductId(id)
                               .setProductType(BL::ProductTypeInApp)
                               .build());
    BL::QueryProductDetailsParams::Builder params = BL::QueryProductDetailsParams::newBuilder();
    params.setProductList(std::move(products));
    billingClient->queryProductDetailsAsync(
        params.build(), std::make_shared<BillingProductDetailsResponseListener>(Self()));
}

// Ends an initialization or carries a waiting purchase on to its launch. An error code returns
// before the tables are touched, so earlier prices survive it, although CompleteInitialization
// then marks the bridge not ready.
void GooglePlayBillingBridge::OnDetails(int code, const std::string& message,
                                        const BL::QueryProductDetailsResult& result) {
    const std::vector<BL::ProductDetails>& returned = result.getProductDetailsList();
    host::Log::Info("GooglePlayBillingBridge: product details response received. responseCode=" +
                    std::to_string(code) + " debugMessage=" + Mark(message) +
                    " requestedCount=" + std::to_string(lastProductIds.size()) +
                    " returnedCount=" + std::to_string(returned.size()) +
                    " unfetchedCount=" + std::to_string(result.getUnfetchedProductList().size()));
    if (code != BL::Ok) {
        std::string why = message.empty() ? QueryFailedMessage : message;
        if (purchaseCallback) FailPendingPurchase(false, why);
        CompleteInitialization(false, why);
        return;
    }
    // The answer replaces both tables instead of adding to them. If a and b were loaded and an
    // on-demand query returns c, the tables hold c alone; a later purchase of a finds no details
    // and queries again.
    localizedPrices.clear();
    productDetailsById.clear();
    for (const auto& details : returned) {
        const std::string& id = details.getProductId();
        if (id.empty()) continue;
        const BL::OneTimePurchaseOfferDetails* offer = details.getOneTimePurchaseOfferDetails();
        // A product without a one-time offer is still stored, with an empty price. It counts as
        // loaded, and a launch simply leaves the offer token out.
        std::string price = offer ? offer->getFormattedPrice() : "";
        host::Log::Info("GooglePlayBillingBridge: product detail loaded. productId=" + id +
                        " formattedPrice=" + Mark(price) +
                        " hasOfferToken=" + Bool(offer && !offer->getOfferToken().empty()));
        localizedPrices[id] = price;
        productDetailsById.insert_or_assign(id, details);
    }
    if (productDetailsById.empty()) {
        if (purchaseCallback)
            FailPendingPurchase(false,
                                std::string(NoDetailsMessage) + " productId=" + PendingProductId());
        CompleteInitialization(false, NoDetailsMessage);
        return;
    }
    // No purchase is waiting, so this was the query of an initialization, and having at least one
    // product is enough for success.
    if (!purchaseCallback) {
        CompleteInitialization(true, "");
        return;
    }
    // This branch doesn't pass through CompleteInitialization, so readiness is set here. Without
    // it the next purchase would reconnect even though the client has just answered.
    if (productDetailsById.count(PendingProductId())) {
        isReady = true;
        host::Log::Info("GooglePlayBillingBridge: on-demand product query succeeded, continuing "
                        "purchase launch. productId=" +
                        PendingProductId() +
                        " loadedDetailCount=" + std::to_string(productDetailsById.size()));
        LaunchPendingPurchase();
        return;
    }
    FailPendingPurchase(false, "Google Play returned no product details for " + PendingProductId());
}

// The single place where an initialization result becomes isReady. An on-demand reconnect can also
// end here with no initializeCallback set; then just the flag and the log change.
void GooglePlayBillingBridge::CompleteInitialization(bool success, const std::string& message) {
    isReady = success;
    host::Log::Info(std::string("GooglePlayBillingBridge: initialize completed. success=") +
                    Bool(success) + " isReady=" + Bool(isReady) + " loadedDetailCount=" +
                    std::to_string(productDetailsById.size()) + " message=" + Mark(message));
    if (auto done = std::exchange(initializeCallback, nullptr)) done(success, message);
}

// An unknown id and a product loaded without a price both give an empty string.
std::string GooglePlayBillingBridge::GetLocalizedPrice(const std::string& productId) const {
    auto it = localizedPrices.find(productId);
    return it == localizedPrices.end() ? "" : it->second;
}

// ---------------------------------------------------------------- purchase

void GooglePlayBillingBridge::Purchase(host::Component&,
                                       const RechargeProductDefinition* definition,
                                       const std::string& obfuscatedAccountId,
                                       PurchaseCallback callback) {
    EnsureDispatcher();
    host::Log::Info("GooglePlayBillingBridge: purchase requested. productId=" +
                    Mark(definition ? definition->Id() : "") + " isReady=" + Bool(isReady) +
                    " billingClientNull=" + Bool(!billingClient) +
                    " loadedDetailCount=" + std::to_string(productDetailsById.size()));
    // For refusals made before the pending fields are written, so a bad request leaves them as
    // they were. It uses the local callback, which is moved away below, so later failures must go
    // through FailPendingPurchase.
    auto fail = [&](const std::string& message) {
        PlatformPurchaseResult failure;
        failure.ErrorMessage = message;
        if (callback) callback(failure);
    };
    if (!definition || definition->Id().empty()) return fail(NotConfiguredMessage);
    if (plugins_.CurrentActivity().name.empty()) return fail(NoActivityMessage);
    // From here the answer is owed through the pending fields. They are filled before any launch
    // or query because LaunchPendingPurchase and OnDetails read them rather than taking arguments.
    purchaseCallback = std::move(callback);
    pendingPurchaseDefinition = definition;
    pendingPurchaseObfuscatedAccountId = obfuscatedAccountId;
    // Picks the shortest route. Ready with the details loaded: launch now. Ready but asked for b
    // when just a is loaded: QueryOnDemand queries b, and OnDetails launches it. Not ready or no
    // client: connect first, then query, then launch.
    if (billingClient && isReady) {
        if (productDetailsById.count(definition->Id())) {
            LaunchPendingPurchase();
            return;
        }
        host::Log::Warning("GooglePlayBillingBridge: product details are missing before launch, "
                           "querying current SKU on demand. requestedProductId=" +
                           definition->Id() + " loadedProductIds=[" + LoadedIds() + "]");
    } else {
        host::Log::Warning("GooglePlayBillingBridge: purchase requires an on-demand billing "
                           "reconnect/query. productId=" +
                           definition->Id() + " isReady=" + Bool(isReady) +
                           " billingClientNull=" + Bool(!billingClient));
    }
    QueryOnDemand(definition->Id());
}

void GooglePlayBillingBridge::QueryOnDemand(const std::string& productId) {
    if (productId.empty()) return FailPendingPurchase(false, NotConfiguredMessage);
    host::NativeActivity activity = plugins_.CurrentActivity();
    if (activity.name.empty()) return FailPendingPurchase(false, NoActivityMessage);
    // Narrows the list to the wanted product, because Connect passes lastProductIds on for the
    // query that follows the setup.
    lastProductIds = {productId};
    if (billingClient && isReady) {
        host::Log::Info("GooglePlayBillingBridge: billing client already connected, querying "
                        "current product on demand. productId=" +
                        productId);
        QueryDetails(lastProductIds);
        return;
    }
    host::Log::Info("GooglePlayBillingBridge: connecting billing client for on-demand product "
                    "query. productId=" +
                    productId + " activityPackage=" + activity.name);
    Connect();
}

// Expects the product's details in the table. On success it returns with the pending fields still
// set, since OnPurchasesUpdated needs them to find the caller; each failure goes through
// FailPendingPurchase, which clears them.
void GooglePlayBillingBridge::LaunchPendingPurchase() {
    if (!purchaseCallback) return;
    if (!billingClient) return FailPendingPurchase(false, ClientUnavailableMessage);
    auto details = productDetailsById.find(PendingProductId());
    if (details == productDetailsById.end())
        return FailPendingPurchase(
            false, "Google Play Billing product details are not loaded for " + PendingProductId());
    const BL::OneTimePurchaseOfferDetails* offer = details->second.getOneTimePurchaseOfferDetails();
    const std::string offerToken = offer ? offer->getOfferToken() : "";
    BL::BillingFlowParams::ProductDetailsParams::Builder product =
        BL::BillingFlowParams::ProductDetailsParams::newBuilder();
    product.setProductDetails(details->second);
    // An empty token means the product has no offer to name, so the field is left unset rather
    // than sent empty.
    if (!offerToken.empty()) product.setOfferToken(offerToken);
    BL::BillingFlowParams::Builder flow = BL::BillingFlowParams::newBuilder();
    flow.setProductDetailsParamsList({product.build()});
    // The store returns this id with the purchase, which ties the purchase to the account that
    // started it. An empty one is left out.
    if (!pendingPurchaseObfuscatedAccountId.empty())
        flow.setObfuscatedAccountId(pendingPurchaseObfuscatedAccountId);
    BL::BillingResult result =
        billingClient->launchBillingFlow(plugins_.CurrentActivity(), flow.build());
    if (result.getResponseCode() == BL::Ok) return; // the purchases-updated listener answers
    // The flow didn't start, so the caller is answered here instead of waiting for a purchase
    // update. Code 1 is reported as the player's cancellation, other codes as failures.
    FailPendingPurchase(result.getResponseCode() == BL::UserCanceled,
                        result.getDebugMessage().empty() ? LaunchFailedMessage
                                                         : result.getDebugMessage());
}

// Takes the pending fields out first, so the callback can begin another purchase without its state
// being wiped afterwards. The code then decides: Ok reports a record, ItemAlreadyOwned starts a
// recovery, and the rest become an error.
void GooglePlayBillingBridge::OnPurchasesUpdated(int code, const std::string& message,
                                                 const std::vector<BL::Purchase>& parsed) {
    std::vector<PlatformPurchaseRecord> purchases = ParsePurchases(parsed);
    host::Log::Info(
        "GooglePlayBillingBridge: purchases updated. responseCode=" + std::to_string(code) +
        " debugMessage=" + Mark(message) + " purchaseCount=" + std::to_string(purchases.size()));
    PurchaseCallback callback = std::exchange(purchaseCallback, nullptr);
    const RechargeProductDefinition* definition = std::exchange(pendingPurchaseDefinition, nullptr);
    std::string accountId = std::exchange(pendingPurchaseObfuscatedAccountId, "");
    // The store can report a purchase nobody here is waiting for, such as a delayed payment that
    // has now gone through. It goes to latePurchaseListener if one is set; errors and empty lists
    // have no one to tell.
    if (!callback) {
        if (code == BL::Ok && !purchases.empty() && latePurchaseListener)
            latePurchaseListener(purchases);
        return;
    }
    PlatformPurchaseResult result;
    if (code == BL::Ok) {
        if (purchases.empty()) {
            result.ErrorMessage = NoRecordsMessage;
            return callback(result);
        }
        // One request gets one record, so the first is reported. If the store sent no account id
        // with it, the id given to Purchase fills the gap.
        PlatformPurchaseRecord record = purchases.front();
        if (record.ObfuscatedAccountId.empty()) record.ObfuscatedAccountId = accountId;
        host::Log::Info("GooglePlayBillingBridge: purchase parsed successfully. productId=" +
                        Mark(record.ProductId) + " orderId=" + Mark(record.OrderId) +
                        " purchaseState=" + record.PurchaseState);
        // Success means that the store returned a record, not that it is paid: a pending purchase
        // gets here too, and PurchaseState carries the difference.
        result.Success = true;
        result.Purchase = record;
        return callback(result);
    }
    // An owned item isn't a plain failure: an earlier purchase may still need to be delivered, so
    // its record is looked up and handed to the same callback.
    if (code == BL::ItemAlreadyOwned)
        return RecoverOwnedPurchase(std::move(callback), definition ? definition->Id() : "");
    // A cancellation gets the fixed text even when the store sent a message; for other codes the
    // store's message wins over the general one.
    result.UserCancelled = code == BL::UserCanceled;
    result.ErrorMessage = result.UserCancelled ? CancelledMessage
                          : message.empty()    ? PurchaseFailedMessage
                                               : message;
    callback(result);
}

// The callback travels with the listener, because purchaseCallback has already been emptied. A new
// purchase can therefore be pending while this query runs without the two answers being mixed up.
void GooglePlayBillingBridge::RecoverOwnedPurchase(PurchaseCallback callback,
                                                   const std::string& requestedProductId) {
    PlatformPurchaseResult result;
    result.AlreadyOwned = true;
    if (!billingClient) {
        result.ErrorMessage = AlreadyOwnedMessage;
        return callback(result);
    }
    host::Log::Info("GooglePlayBillingBridge: item already owned, querying existing purchases. "
                    "productId=" +
                    Mark(requestedProductId));
    billingClient->queryPurchasesAsync(
        BL::QueryPurchasesParams::newBuilder().setProductType(BL::ProductTypeInApp).build(),
        std::make_shared<BillingOwnedPurchaseRecoveryResponseListener>(Self(), std::move(callback),
                                                                       requestedProductId));
}

// Each answer given here has AlreadyOwned set, found or not, so the caller can tell a recovery
// from a fresh purchase. Success is added only when a record was found.
void GooglePlayBillingBridge::OnOwnedPurchases(const PurchaseCallback& callback,
                                               const std::string& requestedProductId, int code,
                                               const std::string& message,
                                               const std::vector<BL::Purchase>& parsed) {
    PlatformPurchaseResult owned;
    owned.AlreadyOwned = true;
    if (code != BL::Ok) {
        owned.ErrorMessage = message.empty() ? AlreadyOwnedMessage : message;
        return callback(owned);
    }
    std::vector<PlatformPurchaseRecord> purchases = ParsePurchases(parsed);
    if (purchases.empty()) {
        owned.ErrorMessage = AlreadyOwnedNoRecordMessage;
        return callback(owned);
    }
    // With purchases x and y owned and y requested, y is chosen. If none matches, the first record
    // is taken, so the record's own ProductId says what was recovered.
    auto match = std::find_if(purchases.begin(), purchases.end(),
                              [&](const auto& p) { return p.ProductId == requestedProductId; });
    const PlatformPurchaseRecord& record = match != purchases.end() ? *match : purchases.front();
    host::Log::Info(
        "GooglePlayBillingBridge: owned purchase recovered. productId=" + Mark(record.ProductId) +
        " orderId=" + Mark(record.OrderId) + " purchaseState=" + record.PurchaseState +
        " obfuscatedAccountId=" + Mark(record.ObfuscatedAccountId));
    owned.Success = true;
    owned.Purchase = record;
    callback(owned);
}

// Closes the pending purchase as failed. The product id is read before the definition is cleared,
// since PendingProductId would then return an empty string for the log. The callback runs last,
// when the fields are free for a retry.
void GooglePlayBillingBridge::FailPendingPurchase(bool userCancelled, const std::string& message) {
    PurchaseCallback callback = std::exchange(purchaseCallback, nullptr);
    std::string productId = PendingProductId();
    pendingPurchaseDefinition = nullptr;
    pendingPurchaseObfuscatedAccountId.clear();
    host::Log::Warning(
        "GooglePlayBillingBridge: pending purchase failed. productId=" + Mark(productId) +
        " userCancelled=" + Bool(userCancelled) + " error=" + Mark(message));
    PlatformPurchaseResult failure;
    failure.UserCancelled = userCancelled;
    failure.ErrorMessage = message;
    if (callback) callback(failure);
}

// ---------------------------------------------------------------- restore

void GooglePlayBillingBridge::RestorePurchases(host::Component&, RestoreCallback callback) {
    // A restore doesn't connect by itself: before readiness or after a disconnect the caller gets
    // an empty list at once, which looks the same as owning nothing.
    if (!isReady || !billingClient) {
        if (callback) callback({});
        return;
    }
    restoreCallback = std::move(callback);
    billingClient->queryPurchasesAsync(
        BL::QueryPurchasesParams::newBuilder().setProductType(BL::ProductTypeInApp).build(),
        std::make_shared<BillingPurchasesResponseListener>(Self()));
}

// An error code also becomes an empty list, as RestoreCallback receives no code or message.
void GooglePlayBillingBridge::OnRestoreResponse(int code, const std::vector<BL::Purchase>& parsed) {
    RestoreCallback done = std::exchange(restoreCallback, nullptr);
    if (done) done(code == BL::Ok ? ParsePurchases(parsed) : std::vector<PlatformPurchaseRecord>{});
}

// Converts each purchase to one record in the same order and filters nothing, so pending purchases
// stay in the list and an empty result means that the store sent none.
std::vector<PlatformPurchaseRecord>
GooglePlayBillingBridge::ParsePurchases(const std::vector<BL::Purchase>& purchases) {
    std::vector<PlatformPurchaseRecord> records;
    for (const auto& p : purchases) {
        PlatformPurchaseRecord r;
        // A record holds a single product id, so the first of several is kept and a purchase
        // without products gets an empty one.
        r.ProductId = p.getProducts().empty() ? "" : p.getProducts().front();
        r.PurchaseToken = p.getPurchaseToken();
        r.OrderId = p.getOrderId();
        r.PurchaseState = PurchaseStateName(p.getPurchaseState());
        const BL::AccountIdentifiers* account = p.getAccountIdentifiers();
        // Account identifiers are optional; without them the id stays empty, which is what lets
        // OnPurchasesUpdated fill in the one from the request.
        r.ObfuscatedAccountId = account ? account->getObfuscatedAccountId() : "";
        records.push_back(std::move(r));
    }
    return records;
}

} // namespace Bus
