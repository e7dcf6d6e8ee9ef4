/*
 * Drives the store's billing library through connecting, loading product details, purchasing,
 * recovering owned items and restoring. Each asynchronous library call is given a Listener, whose
 * answer returns through the dispatcher's queue to a handler here. Initialization and on-demand
 * purchases share the path from Connect through OnSetupFinished and QueryDetails to OnDetails;
 * there a stored purchaseCallback decides whether to launch a purchase or complete initialization.
 * Callbacks held in members are moved out before they run, so they can start new work. The billing
 * client handle is built once and kept across reconnects.
 */
#include "bus/billing/GooglePlayBillingBridge.h"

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
// Makes a blank field visible in the log lines.
std::string Mark(const std::string& v) {
    return v.empty() ? "<empty>" : v;
}
std::string Join(const std::vector<std::string>& ids) {
    std::string joined;
    for (const auto& id : ids)
        joined += (joined.empty() ? "" : ", ") + id;
    return joined;
}
// Returns the items of a list record. Empty text, unreadable JSON and a list without items all
// give an empty vector, so callers must judge failure by the response code.
template <class List> auto ReadList(const std::string& json) {
    decltype(List::items) none;
    if (json.empty()) return none;
    auto list = ReadJson<List>(json);
    return list.value ? std::move(list.value->items) : none;
}

} // namespace

// A listener object handed to the library: on the library's thread it reads the code and
// message and queues the rest for the main thread; a bridge gone by then drops it.
class GooglePlayBillingBridge::Listener final : public host::NativeProxy {
  public:
    Listener(GooglePlayBillingBridge* bridge, std::weak_ptr<Alive> alive,
             std::shared_ptr<BillingCallbackDispatcher::Queue> queue, Handler handler)
        : bridge_(bridge), alive_(std::move(alive)), queue_(std::move(queue)),
          handler_(std::move(handler)) {}

    void Invoke(const std::string& method, const host::NativeArgs& args) override {
        // The defaults cover callbacks with fewer arguments: a missing code reads as -1, the value
        // of ServiceDisconnected, and missing texts read as empty.
        int code = int(host::NativeArg<int64_t>(args, 0, -1));
        std::string message = host::NativeArg<std::string>(args, 1, "");
        std::string json = host::NativeArg<std::string>(args, 2, "");
        // The connection listener receives both setup and disconnect events, and its handler sees
        // only the code, so the method name is turned into a code here.
        if (method == "onBillingServiceDisconnected") code = BL::ServiceDisconnected;
        queue_->Enqueue(
            [bridge = bridge_, alive = alive_, handler = handler_, code, message, json] {
                // The token is tested when the action runs, not when it is queued, because the
                // bridge may be destroyed while the action waits. The raw bridge pointer must not
                // be used before this test.
                if (alive.lock()) handler(*bridge, code, message, json);
            });
    }

  private:
    // Not owned; it may be dereferenced only while alive_ can still be locked.
    GooglePlayBillingBridge* bridge_;
    std::weak_ptr<Alive> alive_;
    std::shared_ptr<BillingCallbackDispatcher::Queue> queue_;
    Handler handler_;
};

GooglePlayBillingBridge::GooglePlayBillingBridge(host::NativePlugins& plugins)
    : plugins_(plugins) {}

GooglePlayBillingBridge::~GooglePlayBillingBridge() = default;

// The listener copies the current queue pointer, so EnsureDispatcher must have run before.
// Initialize and Purchase call it themselves; RestorePurchases gets this far only with a client,
// which is built after one of them has run.
std::shared_ptr<host::NativeProxy> GooglePlayBillingBridge::MakeListener(Handler handler) {
    return std::make_shared<Listener>(this, alive_, dispatcherQueue, std::move(handler));
}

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

// Gives an empty string when no purchase is pending. That never matches a loaded product, because
// OnDetails skips details with an empty id.
std::string GooglePlayBillingBridge::PendingProductId() const {
    return pendingPurchaseDefinition ? pendingPurchaseDefinition->Id() : "";
}

// ---------------------------------------------------------------- initialize and connect

void GooglePlayBillingBridge::Initialize(
    host::Component&, const std::vector<const RechargeProductDefinition*>& products,
    BillingInitializeCallback callback) {
    EnsureDispatcher();
    initializeCallback = std::move(callback);
    // Old prices and details go first, so lookups made before the new answer arrives find nothing
    // rather than stale values.
    localizedPrices.clear();
    productDetailsById.clear();
    lastProductIds.clear();
    for (const auto* product : products) {
        // Null entries and blank ids are skipped, and a repeated id keeps its first place: ids a,
        // b, a become a, b.
        if (!product || product->Id().empty()) continue;
        if (std::find(lastProductIds.begin(), lastProductIds.end(), product->Id()) ==
            lastProductIds.end())
            lastProductIds.push_back(product->Id());
    }
    host::Log::Info("GooglePlayBillingBridge: initialize requested. productCount=" +
                    std::to_string(lastProductIds.size()) + " productIds=[" + Join(lastProductIds) +
                    "]");
    // With nothing to query, initialization succeeds at once and no client is built. isReady can
    // therefore be true while billingClient is 0, which is why the purchase and restore paths test
    // both.
    if (lastProductIds.empty()) {
        isReady = true;
        if (auto done = std::exchange(initializeCallback, nullptr)) done(true, "");
        return;
    }
    Connect();
}

// Builds the client if there is none, then starts a connection. An initialization, a purchase or
// both may be waiting on it, so each failure here answers the purchase first, if there is one, and
// then completes initialization as failed.
void GooglePlayBillingBridge::Connect() {
    host::NativeActivity activity = plugins_.CurrentActivity();
    if (activity.name.empty()) {
        if (purchaseCallback) FailPendingPurchase(false, NoActivityMessage);
        CompleteInitialization(false, NoActivityMessage);
        return;
    }
    host::Log::Info("GooglePlayBillingBridge: connecting billing client. activityPackage=" +
                    Mark(activity.name) + " productIds=[" + Join(lastProductIds) + "]");
    // The client and its purchases listener are made together and reused by later reconnects. The
    // handle stays 0 when the build fails, so the next Connect tries again.
    if (billingClient == 0) {
        purchasesUpdatedListener = MakeListener(
            [](GooglePlayBillingBridge& self, int code, const std::string& message,
               const std::string& json) { self.OnPurchasesUpdated(code, message, json); });
        host::NativeCallResult built =
            plugins_.CallStatic(BL::ClientClass, "build", {activity, purchasesUpdatedListener});
        // get_if gives null when the call returned something other than an int64, so a wrong type
        // is treated like a failed build.
        const int64_t* handle = std::get_if<int64_t>(&built.value);
        if (!built.ok || !handle || *handle == 0) {
            std::string message = built.error.empty() ? ClientUnavailableMessage : built.error;
            if (purchaseCallback) FailPendingPurchase(false, message);
            CompleteInitialization(false, message);
            return;
        }
        billingClient = *handle;
    }
    // The listener gets its own copy because lastProductIds may be replaced before setup finishes;
    // each connection then queries the ids it was started for.
    std::vector<std::string> ids = lastProductIds;
    host::NativeCallResult started = plugins_.CallStatic(
        BL::ClientClass, "startConnection",
        {billingClient, MakeListener([ids](GooglePlayBillingBridge& self, int code,
                                           const std::string& message, const std::string&) {
             // A disconnect can also be reported long after setup, through this same listener.
             if (code == BL::ServiceDisconnected)
                 self.OnDisconnected();
             else
                 self.OnSetupFinished(code, message, ids);
         })});
    if (!started.ok) {
        if (purchaseCallback) FailPendingPurchase(false, started.error);
        CompleteInitialization(false, started.error);
    }
}

void GooglePlayBillingBridge::OnSetupFinished(int code, const std::string& message,
                                              std::vector<std::string> ids) {
    host::Log::Info(
        "GooglePlayBillingBridge: billing setup finished. responseCode=" + std::to_string(code) +
        " debugMessage=" + Mark(message) + " productIds=[" + Join(ids) + "]");
    // A good setup does not make the bridge ready yet; isReady waits until product details have
    // arrived.
    if (code != BL::Ok) {
        std::string why = message.empty() ? SetupFailedMessage : message;
        if (purchaseCallback) FailPendingPurchase(false, why);
        CompleteInitialization(false, why);
        return;
    }
    QueryDetails(ids);
}

void GooglePlayBillingBridge::OnDisconnected() {
    // The client handle and loaded details are kept. Clearing the flag alone sends the next
    // purchase through QueryOnDemand and Connect, and until then RestorePurchases answers with an
    // empty list.
    isReady = false;
    host::Log::Warning("GooglePlayBillingBridge: billing service disconnected; the next "
                       "purchase reconnects.");
}

void GooglePlayBillingBridge::QueryDetails(const std::vector<std::string>& ids) {
    // No ids means there is nothing to wait for, so initialization completes as a success.
    if (ids.empty()) {
        CompleteInitialization(true, "");
        return;
    }
    host::Log::Info("GooglePlayBillingBridge: querying product details. productCount=" +
                    std::to_string(ids.size()) + " productIds=[" + Join(ids) + "]");
    host::NativeCallResult call = plugins_.CallStatic(
        BL::ClientClass, "queryProductDetailsAsync",
        {billingClient, WriteJson(BL::ProductIdList{ids}),
         MakeListener([](GooglePlayBillingBridge& self, int code, const std::string& message,
                         const std::string& json) { self.OnDetails(code, message, json); })});
    // A call that could not start is treated as an Error response, so OnDetails handles both kinds
    // of failure in one place.
    if (!call.ok) OnDetails(BL::Error, call.error, "");
}

// Stores the returned details and then serves whoever is waiting. Without a pending purchase it
// completes initialization; with one it launches the purchase if its product was returned, and
// otherwise fails it.
void GooglePlayBillingBridge::OnDetails(int code, const std::string& message,
                                        const std::string& json) {
    std::vector<BL::ProductDetails> returned = ReadList<BL::ProductDetailsList>(json);
    // The sizes are unsigned, so the count is compared before subtracting: 3 requested and 2
    // returned logs 1 unfetched, while 1 requested and 2 returned logs 0 instead of wrapping
    // around.
    host::Log::Info("GooglePlayBillingBridge: product details response received. responseCode=" +
                    std::to_string(code) + " debugMessage=" + Mark(message) +
                    " requestedCount=" + std::to_string(lastProductIds.size()) +
                    " returnedCount=" + std::to_string(returned.size()) + " unfetchedCount=" +
                    std::to_string(lastProductIds.size() > returned.size()
                                       ? lastProductIds.size() - returned.size()
                                       : 0));
    if (code != BL::Ok) {
        std::string why = message.empty() ? QueryFailedMessage : message;
        if (purchaseCallback) FailPendingPurchase(false, why);
        CompleteInitialization(false, why);
        return;
    }
    // A successful response replaces both maps rather than adding to them, so after an on-demand
    // query they hold only what that query returned.
    localizedPrices.clear();
    productDetailsById.clear();
    for (auto& details : returned) {
        if (details.productId.empty()) continue;
        // This reference points into details, so the price and the log line must be taken before
        // details is moved into the map below.
        const auto& offer = details.oneTimePurchaseOfferDetails;
        std::string price = offer ? offer->formattedPrice : "";
        host::Log::Info("GooglePlayBillingBridge: product detail loaded. productId=" +
                        details.productId + " formattedPrice=" + Mark(price) +
                        " hasOfferToken=" + Bool(offer && !offer->offerToken.empty()));
        // A product without a one-time offer is stored with an empty price and still counts as
        // loaded.
        localizedPrices[details.productId] = price;
        productDetailsById[details.productId] = std::move(details);
    }
    // An Ok response that leaves no usable product is a failure for both a pending purchase and a
    // pending initialization.
    if (productDetailsById.empty()) {
        if (purchaseCallback)
            FailPendingPurchase(false,
                                std::string(NoDetailsMessage) + " productId=" + PendingProductId());
        CompleteInitialization(false, NoDetailsMessage);
        return;
    }
    if (!purchaseCallback) {
        CompleteInitialization(true, "");
        return;
    }
    if (productDetailsById.count(PendingProductId())) {
        // This path goes on to the launch without calling CompleteInitialization, so it has to
        // mark the bridge ready itself.
        isReady = true;
        host::Log::Info("GooglePlayBillingBridge: on-demand product query succeeded, continuing "
                        "purchase launch. productId=" +
                        PendingProductId() +
                        " loadedDetailCount=" + std::to_string(productDetailsById.size()));
        LaunchPendingPurchase();
        return;
    }
    // Other products were returned but not the wanted one. Only the purchase fails; isReady keeps
    // the value it had.
    FailPendingPurchase(false, "Google Play returned no product details for " + PendingProductId());
}

// Sets isReady to the outcome, and so decides whether the next purchase may skip reconnecting. It
// also runs when an on-demand purchase fails with no initialization waiting; then it only updates
// the flag and logs.
void GooglePlayBillingBridge::CompleteInitialization(bool success, const std::string& message) {
    isReady = success;
    host::Log::Info(std::string("GooglePlayBillingBridge: initialize completed. success=") +
                    Bool(success) + " isReady=" + Bool(isReady) + " loadedDetailCount=" +
                    std::to_string(productDetailsById.size()) + " message=" + Mark(message));
    if (auto done = std::exchange(initializeCallback, nullptr)) done(success, message);
}

// An empty string means either that the product is not loaded or that it was loaded without a
// price.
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
                    " billingClientNull=" + Bool(billingClient == 0) +
                    " loadedDetailCount=" + std::to_string(productDetailsById.size()));
    // The lambda refers to the callback parameter, so it may be used only before that parameter is
    // moved into purchaseCallback below.
    auto fail = [&](const std::string& message) {
        PlatformPurchaseResult failure;
        failure.ErrorMessage = message;
        if (callback) callback(failure);
    };
    // Both checks come before the pending fields are written, so a rejected request leaves an
    // earlier pending purchase untouched.
    if (!definition || definition->Id().empty()) return fail(NotConfiguredMessage);
    if (plugins_.CurrentActivity().name.empty()) return fail(NoActivityMessage);
    purchaseCallback = std::move(callback);
    // Only the pointer is kept, and its id is read again in later steps, so the definition must
    // outlive the purchase.
    pendingPurchaseDefinition = definition;
    pendingPurchaseObfuscatedAccountId = obfuscatedAccountId;
    // There are three cases: ready with details loaded launches at once, ready without them
    // queries this one product, and not ready connects first. The last two both go through
    // QueryOnDemand.
    if (billingClient != 0 && isReady) {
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
                           " billingClientNull=" + Bool(billingClient == 0));
    }
    QueryOnDemand(definition->Id());
}

void GooglePlayBillingBridge::QueryOnDemand(const std::string& productId) {
    if (productId.empty()) return FailPendingPurchase(false, NotConfiguredMessage);
    host::NativeActivity activity = plugins_.CurrentActivity();
    if (activity.name.empty()) return FailPendingPurchase(false, NoActivityMessage);
    // Narrows the list to the one wanted product. Connect copies it for the query after setup, and
    // OnDetails uses its size as the requested count.
    lastProductIds = {productId};
    if (billingClient != 0 && isReady) {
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

// Opens the store's purchase flow for the pending product. It needs a client and loaded details
// for that product; if either is missing, the purchase fails with a message.
void GooglePlayBillingBridge::LaunchPendingPurchase() {
    if (!purchaseCallback) return;
    if (billingClient == 0) return FailPendingPurchase(false, ClientUnavailableMessage);
    auto details = productDetailsById.find(PendingProductId());
    if (details == productDetailsById.end())
        return FailPendingPurchase(
            false, "Google Play Billing product details are not loaded for " + PendingProductId());
    const auto& offer = details->second.oneTimePurchaseOfferDetails;
    host::NativeCallResult call = plugins_.CallStatic(
        BL::ClientClass, "launchBillingFlow",
        {billingClient, plugins_.CurrentActivity(), details->second.productId,
         offer ? offer->offerToken : std::string(), pendingPurchaseObfuscatedAccountId});
    // The record starts with the Error code, so a call that returns no readable result counts as a
    // failed launch. A readable result replaces both the code and the call's error text, but a
    // call that itself failed is set back to Error afterwards. With Ok, the pending fields stay
    // set for OnPurchasesUpdated.
    BL::BillingResult result;
    result.debugMessage = call.error;
    if (const auto* text = std::get_if<std::string>(&call.value))
        if (auto read = ReadJson<BL::BillingResult>(*text); read.value) result = *read.value;
    if (!call.ok) result.responseCode = BL::Error;
    if (result.responseCode == BL::Ok) return; // the purchases-updated listener answers
    // UserCanceled is passed on as a cancellation, so the caller can tell it from an error.
    FailPendingPurchase(result.responseCode == BL::UserCanceled,
                        result.debugMessage.empty() ? LaunchFailedMessage : result.debugMessage);
}

void GooglePlayBillingBridge::OnPurchasesUpdated(int code, const std::string& message,
                                                 const std::string& json) {
    std::vector<PlatformPurchaseRecord> purchases = ParsePurchases(json);
    host::Log::Info(
        "GooglePlayBillingBridge: purchases updated. responseCode=" + std::to_string(code) +
        " debugMessage=" + Mark(message) + " purchaseCount=" + std::to_string(purchases.size()));
    // All three pending fields are taken before any callback runs, so a callback that starts a new
    // purchase does not have its fields cleared by this one.
    PurchaseCallback callback = std::exchange(purchaseCallback, nullptr);
    const RechargeProductDefinition* definition = std::exchange(pendingPurchaseDefinition, nullptr);
    std::string accountId = std::exchange(pendingPurchaseObfuscatedAccountId, "");
    // With no purchase waiting, the update did not come from a request still open here. Records
    // that arrive with Ok go to the late-purchase listener if one is set; anything else is
    // dropped.
    if (!callback) {
        if (code == BL::Ok && !purchases.empty() && latePurchaseListener)
            latePurchaseListener(purchases);
        return;
    }
    PlatformPurchaseResult result;
    if (code == BL::Ok) {
        // Ok without a record gives the caller nothing to work with, so it is reported as a
        // failure.
        if (purchases.empty()) {
            result.ErrorMessage = NoRecordsMessage;
            return callback(result);
        }
        PlatformPurchaseRecord record = purchases.front();
        // When the library's record names no account, the id given with this purchase request is
        // used.
        if (record.ObfuscatedAccountId.empty()) record.ObfuscatedAccountId = accountId;
        host::Log::Info("GooglePlayBillingBridge: purchase parsed successfully. productId=" +
                        Mark(record.ProductId) + " orderId=" + Mark(record.OrderId) +
                        " purchaseState=" + record.PurchaseState);
        // Success means that a record came back. Its PurchaseState may still say pending, so the
        // caller has to read it before treating the item as paid.
        result.Success = true;
        result.Purchase = record;
        return callback(result);
    }
    // The store refuses a second purchase of an item still owned, so the existing record is looked
    // up and returned instead. The result then arrives after another asynchronous query.
    if (code == BL::ItemAlreadyOwned)
        return RecoverOwnedPurchase(std::move(callback), definition ? definition->Id() : "");
    // A cancellation uses the fixed text even if the library sent a message. For other codes the
    // library's message wins, and the fixed text fills in when it is empty: code 1 gives
    // CancelledMessage, and code 6 with no message gives PurchaseFailedMessage.
    result.UserCancelled = code == BL::UserCanceled;
    result.ErrorMessage = result.UserCancelled ? CancelledMessage
                          : message.empty()    ? PurchaseFailedMessage
                                               : message;
    callback(result);
}

// Looks up the record of an item the store reports as already owned. The callback comes as a
// parameter because the pending fields are already cleared, so another purchase can begin while
// this query runs. Results from here carry AlreadyOwned, whether or not a record is found.
void GooglePlayBillingBridge::RecoverOwnedPurchase(PurchaseCallback callback,
                                                   const std::string& requestedProductId) {
    PlatformPurchaseResult result;
    result.AlreadyOwned = true;
    if (billingClient == 0) {
        result.ErrorMessage = AlreadyOwnedMessage;
        return callback(result);
    }
    host::Log::Info("GooglePlayBillingBridge: item already owned, querying existing purchases. "
                    "productId=" +
                    Mark(requestedProductId));
    // The listener copies the callback instead of moving it, because the original is still needed
    // below if the query cannot start.
    auto listener = MakeListener([callback, requestedProductId](GooglePlayBillingBridge&, int code,
                                                                const std::string& message,
                                                                const std::string& json) {
        PlatformPurchaseResult owned;
        owned.AlreadyOwned = true;
        if (code != BL::Ok) {
            owned.ErrorMessage = message.empty() ? AlreadyOwnedMessage : message;
            return callback(owned);
        }
        std::vector<PlatformPurchaseRecord> purchases = ParsePurchases(json);
        if (purchases.empty()) {
            owned.ErrorMessage = AlreadyOwnedNoRecordMessage;
            return callback(owned);
        }
        // The query returns owned in-app items in general, so the requested product is searched
        // for first. Without a match the first record is used, and its ProductId shows which item
        // was recovered.
        auto match = std::find_if(purchases.begin(), purchases.end(),
                                  [&](const auto& p) { return p.ProductId == requestedProductId; });
        const PlatformPurchaseRecord& record =
            match != purchases.end() ? *match : purchases.front();
        host::Log::Info("GooglePlayBillingBridge: owned purchase recovered. productId=" +
                        Mark(record.ProductId) + " orderId=" + Mark(record.OrderId) +
                        " purchaseState=" + record.PurchaseState +
                        " obfuscatedAccountId=" + Mark(record.ObfuscatedAccountId));
        owned.Success = true;
        // An empty account id is left empty here, unlike in OnPurchasesUpdated, which fills in the
        // requester's id.
        owned.Purchase = record;
        callback(owned);
    });
    host::NativeCallResult call =
        plugins_.CallStatic(BL::ClientClass, "queryPurchasesAsync",
                            {billingClient, std::string(BL::ProductTypeInApp), listener});
    if (!call.ok) {
        result.ErrorMessage = AlreadyOwnedMessage;
        callback(result);
    }
}

// Ends the pending purchase with a failure. The product id is read before the definition is
// cleared, since the log line needs it, and the callback runs last, when the pending fields are
// empty and a retry can set them again.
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
    // Restoring does not connect by itself. Without a ready client the answer is an empty list,
    // which the caller cannot tell from having no purchases.
    if (!isReady || billingClient == 0) {
        if (callback) callback({});
        return;
    }
    restoreCallback = std::move(callback);
    auto listener = MakeListener(
        [](GooglePlayBillingBridge& self, int code, const std::string&, const std::string& json) {
            // Taking the callback out of the member means that this listener and the failed-call
            // branch below cannot both answer the same request.
            RestoreCallback done = std::exchange(self.restoreCallback, nullptr);
            if (done)
                done(code == BL::Ok ? ParsePurchases(json) : std::vector<PlatformPurchaseRecord>{});
        });
    host::NativeCallResult call =
        plugins_.CallStatic(BL::ClientClass, "queryPurchasesAsync",
                            {billingClient, std::string(BL::ProductTypeInApp), listener});
    if (!call.ok)
        if (RestoreCallback done = std::exchange(restoreCallback, nullptr)) done({});
}

// Turns the library's purchase list into platform records, one for each purchase and in the same
// order. Empty or unreadable text gives no records.
std::vector<PlatformPurchaseRecord>
GooglePlayBillingBridge::ParsePurchases(const std::string& json) {
    std::vector<PlatformPurchaseRecord> records;
    for (const auto& p : ReadList<BL::PurchaseList>(json)) {
        PlatformPurchaseRecord r;
        // Only the first product id of a purchase is kept, or an empty string if it lists none.
        r.ProductId = p.products.empty() ? "" : p.products.front();
        r.PurchaseToken = p.purchaseToken;
        r.OrderId = p.orderId;
        r.PurchaseState = PurchaseStateName(p.purchaseState);
        // An empty id stands for a purchase without account identifiers; OnPurchasesUpdated tests
        // for it.
        r.ObfuscatedAccountId =
            p.accountIdentifiers ? p.accountIdentifiers->obfuscatedAccountId : "";
        records.push_back(std::move(r));
    }
    return records;
}

} // namespace Bus
