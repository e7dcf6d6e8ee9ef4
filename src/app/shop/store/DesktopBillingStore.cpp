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

void Call(const std::shared_ptr<host::NativeProxy>& listener, const char* method, int code,
          const std::string& message, const std::string& json = "") {
    if (listener) listener->Invoke(method, {int64_t(code), message, json});
}

std::string Result(int code, const std::string& message) {
    return Bus::WriteJson(BL::BillingResult{code, message});
}

bool Owned(const BL::Purchase& p, const std::string& productId) {
    return !p.products.empty() && p.products.front() == productId;
}

} // namespace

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
    int64_t cents = (priceMicros + 5000) / 10000;
    char text[32];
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
    host::NativeClass library;
    library.Function("build", [store](const host::NativeArgs& a) { return store->Build(a); })
        .Static("startConnection",
                [store](const host::NativeArgs& a) { store->StartConnection(a); })
        .Static("queryProductDetailsAsync",
                [store](const host::NativeArgs& a) { store->QueryProductDetails(a); })
        .Function("launchBillingFlow",
                  [store](const host::NativeArgs& a) { return store->LaunchBillingFlow(a); })
        .Static("queryPurchasesAsync",
                [store](const host::NativeArgs& a) { store->QueryPurchases(a); });
    host::NativePlugins::Of(engine).RegisterClass(BL::ClientClass, std::move(library));
    return store;
}

int64_t DesktopBillingStore::NowMillis() const {
    using namespace std::chrono;
    if (options_.clockMillis) return options_.clockMillis();
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

DesktopBillingStore::DesktopBillingStore(Options options)
    : options_(std::move(options)), file_(options_.purchasesFile) {
#if !defined(__EMSCRIPTEN__)
    thread_ = std::thread([this] { Run(); });
#endif
}

DesktopBillingStore::~DesktopBillingStore() {
    {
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
    wake_.notify_all();
}

void DesktopBillingStore::PostAfter(double seconds, std::function<void()> job) {
#if defined(__EMSCRIPTEN__)
    return browser::BrowserLoop::RunLater(seconds, alive_, std::move(job));
#endif
    {
        std::lock_guard lock(mutex_);
        delayed_.push_back({std::chrono::steady_clock::now() +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(seconds)),
                            std::move(job)});
    }
    wake_.notify_all();
}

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
                if (!jobs_.empty()) break;
                if (stop_) return; // what was posted runs first; what waits is dropped
                if (delayed_.empty()) {
                    wake_.wait(lock);
                    continue;
                }
                auto next = std::min_element(
                    delayed_.begin(), delayed_.end(),
                    [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
                wake_.wait_until(lock, next->due);
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
        }
        job();
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        wake_.notify_all();
    }
}

void DesktopBillingStore::Flush() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

bool DesktopBillingStore::Connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

host::NativeValue DesktopBillingStore::Build(const host::NativeArgs& args) {
    std::lock_guard lock(mutex_);
    purchasesUpdated_ = host::NativeArg<Listener>(args, 1);
    return int64_t(1);
}

void DesktopBillingStore::StartConnection(const host::NativeArgs& args) {
    Listener listener = host::NativeArg<Listener>(args, 1);
    {
        std::lock_guard lock(mutex_);
        stateListener_ = listener;
    }
    Post([this, listener] {
        {
            std::lock_guard lock(mutex_);
            connected_ = true;
        }
        // Payments that cleared while the game was closed are settled before anything asks.
        SettleDueNow();
        Call(listener, "onBillingSetupFinished", BL::Ok, "");
    });
}

void DesktopBillingStore::DropConnection() {
    Post([this] {
        Listener listener;
        {
            std::lock_guard lock(mutex_);
            connected_ = false;
            listener = stateListener_;
        }
        if (listener) listener->Invoke("onBillingServiceDisconnected", {});
    });
}

void DesktopBillingStore::QueryProductDetails(const host::NativeArgs& args) {
    std::string idsJson = host::NativeArg<std::string>(args, 1);
    Listener listener = host::NativeArg<Listener>(args, 2);
    Post([this, idsJson, listener] {
        if (!Connected())
            return Call(listener, "onProductDetailsResponse", BL::ServiceDisconnected,
                        DisconnectedMessage);
        auto ids = Bus::ReadJson<BL::ProductIdList>(idsJson);
        BL::ProductDetailsList details;
        for (const auto& id : ids.value ? ids.value->items : std::vector<std::string>{})
            for (const auto& product : Products())
                if (product.productId == id) {
                    BL::OneTimePurchaseOfferDetails offer{
                        FormatPrice(product.priceMicros, options_.culture), product.priceMicros,
                        "USD", "offer-" + id};
                    details.items.push_back({id, BL::ProductTypeInApp, product.title, offer});
                }
        Call(listener, "onProductDetailsResponse", BL::Ok, "", Bus::WriteJson(details));
    });
}

host::NativeValue DesktopBillingStore::LaunchBillingFlow(const host::NativeArgs& args) {
    std::string productId = host::NativeArg<std::string>(args, 2);
    std::string accountId = host::NativeArg<std::string>(args, 4);
    if (!Connected()) return Result(BL::ServiceDisconnected, DisconnectedMessage);
    auto product = std::find_if(Products().begin(), Products().end(),
                                [&](const Product& p) { return p.productId == productId; });
    if (product == Products().end())
        return Result(BL::ItemUnavailable, "The item is not sold: " + productId);
    std::vector<BL::Purchase> owned = file_.Read();
    if (std::any_of(owned.begin(), owned.end(),
                    [&](const auto& p) { return Owned(p, productId); })) {
        Post([this] {
            Call(purchasesUpdated_, "onPurchasesUpdated", BL::ItemAlreadyOwned,
                 "Item already owned.");
        });
        return Result(BL::Ok, "");
    }
    if (!options_.presentSheet) {
        Answer(StoreAnswer::Cancel, productId, accountId);
        return Result(BL::Ok, "");
    }
    options_.presentSheet(
        {productId, product->title, FormatPrice(product->priceMicros, options_.culture)},
        [this, productId, accountId](StoreAnswer answer) { Answer(answer, productId, accountId); });
    return Result(BL::Ok, "");
}

std::string DesktopBillingStore::IssueToken(const BL::Purchase& purchase) const {
    Bus::PurchasePayload payload;
    payload.product_id = purchase.products.empty() ? "" : purchase.products.front();
    payload.order_id = purchase.orderId;
    payload.obfuscated_account_id =
        purchase.accountIdentifiers ? purchase.accountIdentifiers->obfuscatedAccountId : "";
    payload.purchase_state = purchase.purchaseState;
    payload.purchase_time = purchase.purchaseTime;
    payload.nonce = Bus::Crypto::RandomHex(8);
    return Bus::PurchaseToken::Issue(payload, options_.storeKey);
}

void DesktopBillingStore::Answer(StoreAnswer answer, std::string productId, std::string accountId) {
    Post([this, answer, productId, accountId] {
        if (answer == StoreAnswer::Cancel)
            return Call(purchasesUpdated_, "onPurchasesUpdated", BL::UserCanceled,
                        "User cancelled.");
        if (answer == StoreAnswer::Decline)
            return Call(purchasesUpdated_, "onPurchasesUpdated", BL::Error, DeclinedMessage);
        BL::Purchase purchase;
        purchase.products = {productId};
        purchase.orderId = "GPA." + Bus::Crypto::RandomHex(8);
        purchase.purchaseState = answer == StoreAnswer::PayLater ? 2 : 1;
        purchase.purchaseTime = NowMillis();
        if (!accountId.empty()) purchase.accountIdentifiers = BL::AccountIdentifiers{accountId};
        purchase.purchaseToken = IssueToken(purchase);
        const bool clears =
            answer == StoreAnswer::PayLater && options_.completePendingAfterSeconds > 0;
        const int64_t settleAt =
            NowMillis() + int64_t(std::ceil(options_.completePendingAfterSeconds * 1000));
        std::string error;
        if (!file_.UpdateAll(
                [&](auto& list, auto& settlements) {
                    list.push_back(purchase);
                    if (clears) settlements.push_back({purchase.orderId, settleAt});
                },
                &error)) {
            host::Log::Error("DesktopBillingStore: the purchase could not be recorded: " + error);
            return Call(purchasesUpdated_, "onPurchasesUpdated", BL::Error, error);
        }
        Call(purchasesUpdated_, "onPurchasesUpdated", BL::Ok, "",
             Bus::WriteJson(BL::PurchaseList{{purchase}}));
        if (clears) PostAfter(options_.completePendingAfterSeconds, [this] { SettleDueNow(); });
    });
}

void DesktopBillingStore::SettlePending(bool approve) {
    Post([this, approve] { Settle(approve, [](const PendingSettlement*) { return true; }); });
}

void DesktopBillingStore::SettleDue() {
    Post([this] { SettleDueNow(); });
}

void DesktopBillingStore::SettleDueNow() {
    const int64_t now = NowMillis();
    Settle(true, [now](const PendingSettlement* s) { return s && s->settleAtMillis <= now; });
    // The run's timer is only a reminder: the wall clock decides, and one still ahead (the
    // clock was set back, the machine slept) is looked at again when it is due.
    int64_t next = 0;
    for (const auto& s : file_.Settlements())
        if (next == 0 || s.settleAtMillis < next) next = s.settleAtMillis;
    if (next > now)
        PostAfter(std::max(0.25, double(next - now) / 1000), [this] { SettleDueNow(); });
}

void DesktopBillingStore::Settle(bool approve,
                                 const std::function<bool(const PendingSettlement*)>& due) {
    std::vector<BL::Purchase> completed;
    file_.UpdateAll([&](std::vector<BL::Purchase>& list,
                        std::vector<PendingSettlement>& settlements) {
        std::vector<BL::Purchase> kept;
        for (auto& p : list) {
            auto settlement = std::find_if(settlements.begin(), settlements.end(),
                                           [&](const auto& s) { return s.orderId == p.orderId; });
            if (p.purchaseState != 2 ||
                !due(settlement == settlements.end() ? nullptr : &*settlement)) {
                kept.push_back(p);
                continue;
            }
            if (!approve) continue; // declined: it was never paid
            p.purchaseState = 1;
            p.purchaseToken = IssueToken(p);
            completed.push_back(p);
            kept.push_back(p);
        }
        list = std::move(kept);
    });
    if (!completed.empty())
        Call(purchasesUpdated_, "onPurchasesUpdated", BL::Ok, "",
             Bus::WriteJson(BL::PurchaseList{completed}));
}

void DesktopBillingStore::QueryPurchases(const host::NativeArgs& args) {
    Listener listener = host::NativeArg<Listener>(args, 2);
    Post([this, listener] {
        if (!Connected())
            return Call(listener, "onQueryPurchasesResponse", BL::ServiceDisconnected,
                        DisconnectedMessage);
        Call(listener, "onQueryPurchasesResponse", BL::Ok, "",
             Bus::WriteJson(BL::PurchaseList{file_.Read()}));
    });
}

} // namespace tangle::shop
