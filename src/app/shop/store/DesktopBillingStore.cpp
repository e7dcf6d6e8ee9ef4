/*
 * Simulates a store's billing service: it sells a fixed list of coin packs, records purchases in a
 * file and reports results through listeners. Most calls post a job to one queue, which a worker
 * thread runs in order, or the page's loop in the browser. launchBillingFlow instead checks the
 * request at once, opens the sheet, and lets Answer post the outcome. A pending purchase is
 * completed or removed by Settle, on demand or when its recorded time comes. mutex_ guards the
 * queue, connection state and listeners, and is never held while a job or listener runs.
 */
#include "app/shop/store/DesktopBillingStore.h"

#if defined(__EMSCRIPTEN__)
#include "app/browser/BrowserLoop.h"
#endif
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/Log.h"
#include "host/engine/EngineFwd.h"
#include "wire/Crypto.h"
#include "wire/PurchaseToken.h"

namespace tangle::shop {

namespace BL = Bus::BillingLibrary;

namespace {

// Copies a stored record into the library's own type. The account identifiers stay unset when the
// record has none, so a listener can tell a missing account from a recorded one.
BL::Purchase ToLibrary(const StoredPurchase& p) {
    BL::Purchase::Data data;
    data.products = p.products;
    data.purchaseToken = p.purchaseToken;
    data.orderId = p.orderId;
    data.purchaseState = p.purchaseState;
    data.purchaseTime = p.purchaseTime;
    data.acknowledged = p.acknowledged;
    if (p.accountIdentifiers)
        data.accountIdentifiers = BL::AccountIdentifiers(p.accountIdentifiers->obfuscatedAccountId);
    return BL::Purchase(std::move(data));
}

std::vector<BL::Purchase> ToLibrary(const std::vector<StoredPurchase>& list) {
    std::vector<BL::Purchase> purchases;
    for (const auto& p : list)
        purchases.push_back(ToLibrary(p));
    return purchases;
}

// Looks at the first product only, which is enough because Answer stores exactly one per purchase.
// The purchase state is not considered, so a pending purchase counts as owned too.
bool Owned(const StoredPurchase& p, const std::string& productId) {
    return !p.products.empty() && p.products.front() == productId;
}

const BL::BillingResult& Disconnected() {
    static const BL::BillingResult result(BL::ServiceDisconnected,
                                          DesktopBillingStore::DisconnectedMessage);
    return result;
}

} // namespace

// Prices are in millionths of a dollar: 990000 is $0.99. The ids are what queryProductDetailsAsync
// and launchBillingFlow look up, so a pack missing here can be neither priced nor bought.
const std::vector<DesktopBillingStore::Product>& DesktopBillingStore::Products() {
    static const std::vector<Product> products = {
        {"coins_pack_1", "1,000 coins", 990000},    {"coins_pack_2", "5,300 coins", 4990000},
        {"coins_pack_3", "13,000 coins", 9990000},  {"coins_pack_4", "19,000 coins", 14990000},
        {"coins_pack_5", "27,000 coins", 19990000}, {"coins_pack_6", "44,000 coins", 29990000},
        {"coins_pack_7", "78,000 coins", 49990000}, {"coins_pack_8", "170,000 coins", 99990000},
    };
    return products;
}

std::string DesktopBillingStore::FormatPrice(int64_t priceMicros, const std::string& culture) {
    // Adding half a cent before dividing rounds to the nearest cent: 4990000 + 5000 = 4995000,
    // divided by 10000 gives 499, written "$4.99" or "4,99 €".
    int64_t cents = (priceMicros + 5000) / 10000;
    char text[32];
    // An empty culture counts as English, as does any that starts with "en", such as "en-GB".
    bool english = culture.empty() || culture.rfind("en", 0) == 0;
    if (english)
        std::snprintf(text, sizeof text, "$%lld.%02lld", (long long)(cents / 100),
                      (long long)(cents % 100));
    else // the rest of the world is shown in euros, with a decimal comma
        std::snprintf(text, sizeof text, "%lld,%02lld \xE2\x82\xAC", (long long)(cents / 100),
                      (long long)(cents % 100));
    return text;
}

std::shared_ptr<DesktopBillingStore> DesktopBillingStore::Register(host::Engine& engine,
                                                                   Options options) {
    auto store = std::make_shared<DesktopBillingStore>(std::move(options));
    // The factory hands out this same store for each client and first takes over the builder's
    // listener and settings. Its captured pointer also keeps the store alive for as long as the
    // factory is installed.
    BL::InstallLibrary(engine, [store](const BL::BillingClient::Builder& builder) {
        store->Build(builder);
        return std::shared_ptr<BL::BillingClient>(store);
    });
    return store;
}

int64_t DesktopBillingStore::NowMillis() const {
    using namespace std::chrono;
    // Purchase times and settle times both come from here, so a replaced clock moves them
    // together. The waiting in Run uses the steady clock and is not affected.
    if (options_.clockMillis) return options_.clockMillis();
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

DesktopBillingStore::DesktopBillingStore(Options options)
    : options_(std::move(options)), file_(options_.purchasesFile) {
#if !defined(__EMSCRIPTEN__)
    // Started in the constructor's body, when every field that Run touches has already been built.
    thread_ = std::thread([this] { Run(); });
#endif
}

DesktopBillingStore::~DesktopBillingStore() {
    {
        // stop_ is set under the lock so that Run cannot miss it between testing it and going to
        // sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void DesktopBillingStore::Post(std::function<void()> job) {
#if defined(__EMSCRIPTEN__)
    // One thread in the browser: the store's work runs on the page's loop, between frames.
    return browser::BrowserLoop::RunLater(0, alive_, std::move(job));
#endif
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // wake_ is shared by the worker and by callers waiting in Flush. Waking a single waiter could
    // pick the wrong one, so all are woken.
    wake_.notify_all();
}

void DesktopBillingStore::PostAfter(double seconds, std::function<void()> job) {
#if defined(__EMSCRIPTEN__)
    return browser::BrowserLoop::RunLater(seconds, alive_, std::move(job));
#endif
    {
        std::lock_guard lock(mutex_);
        // The due time is on the steady clock, so changing the system time neither shortens nor
        // stretches the wait.
        delayed_.push_back({std::chrono::steady_clock::now() +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(seconds)),
                            std::move(job)});
    }
    // Wakes Run even though nothing is ready yet: it may be sleeping towards a later due time and
    // has to work out the nearest one again.
    wake_.notify_all();
}

// The worker's loop. Each round moves delayed jobs that are due into the queue, then takes the
// oldest job, or sleeps until a notification or the nearest due time. One job runs at a time, so
// jobs never overlap and listeners hear results in the order the work was posted.
void DesktopBillingStore::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                auto now = std::chrono::steady_clock::now();
                for (auto it = delayed_.begin(); it != delayed_.end();) {
                    if (it->due > now) {
                        ++it;
                        continue;
                    }
                    jobs_.push_back(std::move(it->job));
                    it = delayed_.erase(it);
                }
                // Tested before stop_, so jobs already queued still run during shutdown, including
                // ones that those jobs post themselves.
                if (!jobs_.empty()) break;
                if (stop_) return; // what was posted runs first; what waits is dropped
                if (delayed_.empty()) {
                    wake_.wait(lock);
                    continue;
                }
                auto next = std::min_element(
                    delayed_.begin(), delayed_.end(),
                    [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
                // Waking early is harmless: the loop reads the clock again and moves only what is
                // due.
                wake_.wait_until(lock, next->due);
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set in the same locked step that removes the job, so Flush never sees an empty queue
            // while a job is about to run.
            busy_ = true;
        }
        // Runs without the lock, because jobs take mutex_ themselves, in Post and EnsureConnected
        // among others, and it is not recursive.
        job();
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        // Lets Flush look again now that busy_ has been cleared.
        wake_.notify_all();
    }
}

// Delayed jobs that are not yet due are not waited for. It must not be called from a job or a
// listener on the store's thread: busy_ stays true until that job returns, so the wait would never
// end.
void DesktopBillingStore::Flush() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

// Not a plain query: with automatic reconnection it restores a dropped connection as a side
// effect. Without it, only the job posted by startConnection sets connected_ again.
bool DesktopBillingStore::EnsureConnected() {
    std::lock_guard lock(mutex_);
    if (!connected_ && autoReconnect_) connected_ = true;
    return connected_;
}

void DesktopBillingStore::Build(const BL::BillingClient::Builder& builder) {
    std::lock_guard lock(mutex_);
    purchasesUpdated_ = builder.getListener();
    autoReconnect_ = builder.isAutoServiceReconnectionEnabled();
    const BL::PendingPurchasesParams* pending = builder.getPendingPurchasesParams();
    // Pending payments need both the parameters and their one-time product option; a client built
    // without them has "Pay later" refused in Answer.
    pendingPurchasesEnabled_ = pending && pending->isOneTimeProductsEnabled();
}

void DesktopBillingStore::NotifyPurchasesUpdated(const BL::BillingResult& result,
                                                 const std::vector<StoredPurchase>& purchases) {
    UpdatesListener listener;
    {
        std::lock_guard lock(mutex_);
        // The listener is copied under the lock and called after it is released, so it may call
        // back into the store, and a Build at the same moment cannot destroy it during the call.
        listener = purchasesUpdated_;
    }
    if (listener) listener->onPurchasesUpdated(result, ToLibrary(purchases));
}

void DesktopBillingStore::startConnection(
    std::shared_ptr<BL::BillingClientStateListener> listener) {
    {
        std::lock_guard lock(mutex_);
        // Remembered at once, not in the job, since DropConnection later reports to whichever
        // state listener was given last.
        stateListener_ = listener;
    }
    Post([this, listener] {
        {
            std::lock_guard lock(mutex_);
            connected_ = true;
        }
        // Payments that cleared while the game was closed are settled before anything asks.
        SettleDueNow();
        if (listener) listener->onBillingSetupFinished(BL::BillingResult(BL::Ok, ""));
    });
}

void DesktopBillingStore::DropConnection() {
    Post([this] {
        std::shared_ptr<BL::BillingClientStateListener> listener;
        {
            std::lock_guard lock(mutex_);
            // Done in a job, so calls posted before the drop still find the connection up.
            connected_ = false;
            listener = stateListener_;
        }
        if (listener) listener->onBillingServiceDisconnected();
    });
}

void DesktopBillingStore::queryProductDetailsAsync(
    const BL::QueryProductDetailsParams& params,
    std::shared_ptr<BL::ProductDetailsResponseListener> listener) {
    Post([this, params, listener] {
        if (!listener) return;
        if (!EnsureConnected()) return listener->onProductDetailsResponse(Disconnected(), {});
        std::vector<BL::ProductDetails> details;
        std::vector<BL::UnfetchedProduct> unfetched;
        for (const auto& asked : params.getProductList()) {
            auto product = std::find_if(Products().begin(), Products().end(), [&](const auto& p) {
                return p.productId == asked.getProductId();
            });
            // An unknown id, or a known one asked for under another product type, is reported as
            // unfetched and does not fail the whole query.
            if (product == Products().end() || asked.getProductType() != BL::ProductTypeInApp) {
                unfetched.emplace_back(asked.getProductId(), asked.getProductType());
                continue;
            }
            // The offer token is "offer-" plus the product id; launchBillingFlow checks for this
            // same form, so the two have to change together.
            BL::OneTimePurchaseOfferDetails offer(
                FormatPrice(product->priceMicros, options_.culture), product->priceMicros, "USD",
                "offer-" + product->productId);
            details.emplace_back(product->productId, BL::ProductTypeInApp, product->title, offer);
        }
        listener->onProductDetailsResponse(BL::BillingResult(BL::Ok, ""),
                                           {std::move(details), std::move(unfetched)});
    });
}

// Invalid requests are refused directly through the return value. Ok means only that the request
// was accepted: the purchase, cancellation or error arrives later at the purchases-updated
// listener.
BL::BillingResult DesktopBillingStore::launchBillingFlow(const host::NativeActivity& activity,
                                                         const BL::BillingFlowParams& params) {
    if (activity.name.empty())
        return {BL::DeveloperError, "No activity to show the purchase sheet over."};
    const auto& list = params.getProductDetailsParamsList();
    if (list.size() != 1 || !list.front().getProductDetails())
        return {BL::DeveloperError, "A purchase names exactly one product's details."};
    const BL::ProductDetails& details = *list.front().getProductDetails();
    const std::string productId = details.getProductId();
    const std::string accountId = params.getObfuscatedAccountId();
    if (!EnsureConnected()) return Disconnected();
    auto product = std::find_if(Products().begin(), Products().end(),
                                [&](const Product& p) { return p.productId == productId; });
    if (product == Products().end())
        return {BL::ItemUnavailable, "The item is not sold: " + productId};
    const std::string& offerToken = list.front().getOfferToken();
    // An empty token is accepted, as each product has a single offer. For coins_pack_2 the only
    // other accepted value is "offer-coins_pack_2".
    if (!offerToken.empty() && offerToken != "offer-" + productId)
        return {BL::DeveloperError, "The offer token is not one of " + productId + "'s."};
    std::vector<StoredPurchase> owned = file_.Read();
    if (std::any_of(owned.begin(), owned.end(),
                    [&](const auto& p) { return Owned(p, productId); })) {
        // Posted so that the listener is called on the store's queue like any other outcome, not
        // from inside this call.
        Post([this] {
            NotifyPurchasesUpdated(BL::BillingResult(BL::ItemAlreadyOwned, "Item already owned."));
        });
        return {BL::Ok, ""};
    }
    // With nothing to show a sheet, the purchase ends as cancelled, so the client still gets its
    // one answer.
    if (!options_.presentSheet) {
        Answer(StoreAnswer::Cancel, productId, accountId);
        return {BL::Ok, ""};
    }
    options_.presentSheet(
        {productId, product->title, FormatPrice(product->priceMicros, options_.culture)},
        [this, productId, accountId](StoreAnswer answer) { Answer(answer, productId, accountId); });
    return {BL::Ok, ""};
}

// Signs the purchase's present fields with the store key. Any change to a field in the payload,
// such as the state, calls for a new token; acknowledged is not part of it.
std::string DesktopBillingStore::IssueToken(const StoredPurchase& purchase) const {
    Bus::PurchasePayload payload;
    payload.product_id = purchase.products.empty() ? "" : purchase.products.front();
    payload.order_id = purchase.orderId;
    payload.obfuscated_account_id =
        purchase.accountIdentifiers ? purchase.accountIdentifiers->obfuscatedAccountId : "";
    payload.purchase_state = purchase.purchaseState;
    payload.purchase_time = purchase.purchaseTime;
    // Makes tokens differ even when every other field is the same.
    payload.nonce = Bus::Crypto::RandomHex(8);
    return Bus::PurchaseToken::Issue(payload, options_.storeKey);
}

// Turns the sheet's choice into exactly one report to the purchases-updated listener. Cancel,
// Decline and a "Pay later" the client did not enable leave the file untouched.
void DesktopBillingStore::Answer(StoreAnswer answer, std::string productId, std::string accountId) {
    Post([this, answer, productId, accountId] {
        if (answer == StoreAnswer::Cancel)
            return NotifyPurchasesUpdated(BL::BillingResult(BL::UserCanceled, "User cancelled."));
        if (answer == StoreAnswer::Decline)
            return NotifyPurchasesUpdated(BL::BillingResult(BL::Error, DeclinedMessage));
        bool pendingEnabled;
        {
            std::lock_guard lock(mutex_);
            pendingEnabled = pendingPurchasesEnabled_;
        }
        if (answer == StoreAnswer::PayLater && !pendingEnabled)
            return NotifyPurchasesUpdated(BL::BillingResult(BL::Error, PendingNotEnabledMessage));
        StoredPurchase purchase;
        purchase.products = {productId};
        purchase.orderId = "GPA." + Bus::Crypto::RandomHex(8);
        purchase.purchaseState = answer == StoreAnswer::PayLater ? BL::Pending : BL::Purchased;
        purchase.purchaseTime = NowMillis();
        if (!accountId.empty()) purchase.accountIdentifiers = StoredAccount{accountId};
        // Comes last because the token is built from the order id, state, time and account set
        // above.
        purchase.purchaseToken = IssueToken(purchase);
        const bool clears =
            answer == StoreAnswer::PayLater && options_.completePendingAfterSeconds > 0;
        // Rounded up to a whole millisecond, so a payment never settles early: 1.5 seconds adds
        // 1500 and 0.0004 seconds adds 1.
        const int64_t settleAt =
            NowMillis() + int64_t(std::ceil(options_.completePendingAfterSeconds * 1000));
        std::string error;
        // The purchase and its settle time go into the file in one update, so the time is there
        // for a later run. The listener hears of the purchase only after the write succeeded.
        if (!file_.UpdateAll(
                [&](auto& list, auto& settlements) {
                    list.push_back(purchase);
                    if (clears) settlements.push_back({purchase.orderId, settleAt});
                },
                &error)) {
            host::Log::Error("DesktopBillingStore: the purchase could not be recorded: " + error);
            return NotifyPurchasesUpdated(BL::BillingResult(BL::Error, error));
        }
        NotifyPurchasesUpdated(BL::BillingResult(BL::Ok, ""), {purchase});
        if (clears) PostAfter(options_.completePendingAfterSeconds, [this] { SettleDueNow(); });
    });
}

void DesktopBillingStore::SettlePending(bool approve) {
    // The condition ignores its argument, so pending purchases without a recorded settle time are
    // included as well.
    Post([this, approve] { Settle(approve, [](const PendingSettlement*) { return true; }); });
}

void DesktopBillingStore::SettleDue() {
    Post([this] { SettleDueNow(); });
}

// Must run on the store's queue, as its callers do. It completes what is due and then sets a timer
// for the earliest time left.
void DesktopBillingStore::SettleDueNow() {
    const int64_t now = NowMillis();
    // A null settlement means the purchase has no settle time; it stays pending until
    // SettlePending decides.
    Settle(true, [now](const PendingSettlement* s) { return s && s->settleAtMillis <= now; });
    // The run's timer is only a reminder: the wall clock decides, and one still ahead (the
    // clock was set back, the machine slept) is looked at again when it is due.
    int64_t next = 0;
    for (const auto& s : file_.Settlements())
        if (next == 0 || s.settleAtMillis < next) next = s.settleAtMillis;
    // The wait is the remaining time in seconds but at least a quarter: 3000 ms left waits 3
    // seconds, 40 ms waits 0.25, so small clock differences do not cause a rapid series of checks.
    if (next > now)
        PostAfter(std::max(0.25, double(next - now) / 1000), [this] { SettleDueNow(); });
}

// Rebuilds the purchase list inside one file update: paid purchases and those not due are kept as
// they are, approved ones become paid, declined ones are left out. The listener is called after
// the update, so it does not run inside the file's callback.
void DesktopBillingStore::Settle(bool approve,
                                 const std::function<bool(const PendingSettlement*)>& due) {
    std::vector<StoredPurchase> completed;
    file_.UpdateAll([&](std::vector<StoredPurchase>& list,
                        std::vector<PendingSettlement>& settlements) {
        std::vector<StoredPurchase> kept;
        for (auto& p : list) {
            auto settlement = std::find_if(settlements.begin(), settlements.end(),
                                           [&](const auto& s) { return s.orderId == p.orderId; });
            if (p.purchaseState != BL::Pending ||
                !due(settlement == settlements.end() ? nullptr : &*settlement)) {
                kept.push_back(p);
                continue;
            }
            if (!approve) continue; // declined: it was never paid
            p.purchaseState = BL::Purchased;
            // The old token was signed with the pending state, so a new one is issued after the
            // state changes. Later acknowledge and consume calls must use the new token.
            p.purchaseToken = IssueToken(p);
            completed.push_back(p);
            kept.push_back(p);
        }
        // Replaced only after the loop, which still walks the old list.
        list = std::move(kept);
    });
    if (!completed.empty()) NotifyPurchasesUpdated(BL::BillingResult(BL::Ok, ""), completed);
}

void DesktopBillingStore::queryPurchasesAsync(
    const BL::QueryPurchasesParams& params,
    std::shared_ptr<BL::PurchasesResponseListener> listener) {
    Post([this, type = params.getProductType(), listener] {
        if (!listener) return;
        if (!EnsureConnected()) return listener->onQueryPurchasesResponse(Disconnected(), {});
        // Only one-time products are sold here: asking for another type lists nothing.
        std::vector<StoredPurchase> owned;
        // Pending purchases are listed too, so the client has to look at the state of each one.
        if (type == BL::ProductTypeInApp) owned = file_.Read();
        listener->onQueryPurchasesResponse(BL::BillingResult(BL::Ok, ""), ToLibrary(owned));
    });
}

// Shared by acknowledge and consume. The callback runs only for a purchase that is found and paid;
// otherwise the list is left alone and result says why. The iterator is valid only during that
// callback.
BL::BillingResult DesktopBillingStore::ChangePaidPurchase(
    const std::string& purchaseToken,
    const std::function<void(std::vector<StoredPurchase>&, std::vector<StoredPurchase>::iterator)>&
        change) {
    if (!EnsureConnected()) return Disconnected();
    BL::BillingResult result(BL::Ok, "");
    std::string error;
    bool written = file_.Update(
        [&](std::vector<StoredPurchase>& list) {
            auto purchase = std::find_if(list.begin(), list.end(), [&](const auto& p) {
                return p.purchaseToken == purchaseToken;
            });
            if (purchase == list.end())
                result = {BL::ItemNotOwned, NotOwnedMessage};
            else if (purchase->purchaseState != BL::Purchased)
                result = {BL::DeveloperError, PendingUnpaidMessage};
            else
                change(list, purchase);
        },
        &error);
    // A failed write outranks the result set in the callback, so Ok is never returned for a change
    // that did not reach the file.
    return written ? result : BL::BillingResult(BL::Error, error);
}

void DesktopBillingStore::acknowledgePurchase(
    const BL::AcknowledgePurchaseParams& params,
    std::shared_ptr<BL::AcknowledgePurchaseResponseListener> listener) {
    Post([this, token = params.getPurchaseToken(), listener] {
        BL::BillingResult result =
            ChangePaidPurchase(token, [](auto&, auto purchase) { purchase->acknowledged = true; });
        if (listener) listener->onAcknowledgePurchaseResponse(result);
    });
}

void DesktopBillingStore::consumeAsync(const BL::ConsumeParams& params,
                                       std::shared_ptr<BL::ConsumeResponseListener> listener) {
    Post([this, token = params.getPurchaseToken(), listener] {
        BL::BillingResult result =
            ChangePaidPurchase(token, [](auto& list, auto purchase) { list.erase(purchase); });
        // The token is passed back on failure too, so the listener can tell which purchase the
        // result belongs to.
        if (listener) listener->onConsumeResponse(result, token);
    });
}

} // namespace tangle::shop
