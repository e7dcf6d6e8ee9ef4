// DesktopBillingStore: the desktop's stand-in for the store's billing library. It is the
// client the library surface builds (bus/billing/library/BillingClient.h), installed as the
// engine's billing library, and keeps that surface's contract: a connection that can drop
// (and comes back by itself on the next call when the client asked for that), product details
// with prices in the player's locale, a purchase sheet in the game window (Buy, Cancel, "Pay
// later" → a pending purchase the store completes or declines later, for a client that takes
// pending purchases; a declined card), "item already owned" while a purchase of the product is
// unconsumed, acknowledge and consume, and listeners called on a thread of the store's own.
// Purchases are kept in a durable file (StorePurchasesFile); their tokens are signed with the
// game server's store key, so the server's check is real. The game server consumes a granted
// purchase by removing it from that file.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shop/store/StorePurchasesFile.h"
#include "bus/billing/library/BillingClient.h"
#include "host/engine/EngineFwd.h"

namespace tangle::shop {

enum class StoreAnswer { Buy, Cancel, PayLater, Decline };

// What the sheet shows for one purchase.
struct SheetRequest {
    std::string productId;
    std::string title;
    std::string formattedPrice;
};

class DesktopBillingStore final : public Bus::BillingLibrary::BillingClient {
  public:
    static constexpr const char* DeclinedMessage = "The card was declined.";
    static constexpr const char* DisconnectedMessage = "Billing service disconnected.";
    static constexpr const char* PendingNotEnabledMessage =
        "This app does not take payments that clear later.";
    static constexpr const char* NotOwnedMessage = "The player does not own this purchase.";
    static constexpr const char* PendingUnpaidMessage = "The purchase is not paid yet.";

    // Shows the sheet for a purchase and calls answer once, on the main thread.
    using SheetPresenter =
        std::function<void(const SheetRequest&, std::function<void(StoreAnswer)> answer)>;

    struct Options {
        std::string storeKey;                // the game server's store key
        std::filesystem::path purchasesFile; // StorePurchasesFile
        std::string culture = "en-US";       // how prices are written
        SheetPresenter presentSheet;         // empty: every purchase is cancelled
        // > 0: the store itself completes a pending purchase this long after it was made (a
        // payment that clears later), by wall time: in this run, or at the next run's
        // connection when the game was closed meanwhile; 0: only SettlePending does.
        double completePendingAfterSeconds = 0;
        // The store's wall clock, in milliseconds since 1970; empty: the system clock.
        std::function<int64_t()> clockMillis;
    };

    struct Product {
        std::string productId;
        std::string title;
        int64_t priceMicros = 0; // in US dollars
    };
    static const std::vector<Product>& Products();
    static std::string FormatPrice(int64_t priceMicros, const std::string& culture);

    // Installs the store as the engine's billing library: every client the engine builds is
    // this store. The returned pointer lets a test or the harness drop the connection or
    // settle pending purchases.
    static std::shared_ptr<DesktopBillingStore> Register(host::Engine& engine, Options options);

    explicit DesktopBillingStore(Options options);
    ~DesktopBillingStore();
    DesktopBillingStore(const DesktopBillingStore&) = delete;
    DesktopBillingStore& operator=(const DesktopBillingStore&) = delete;

    // The store loses its connection: the state listener hears it, calls fail until the
    // next startConnection.
    void DropConnection();
    // The store completes (approve) or declines every pending purchase; completed ones get a
    // new token and reach the purchases-updated listener.
    void SettlePending(bool approve);
    // The store completes every pending purchase whose settle time has come.
    void SettleDue();
    // Waits until the store's thread has run everything posted so far (tests).
    void Flush();
    // The purchases the store holds for the player (unconsumed, pending ones included).
    std::vector<StoredPurchase> OwnedPurchases() const { return file_.Read(); }

    // What a client is built with: its purchases-updated listener and options. The store has
    // one client; building again gives it the new builder's settings.
    void Build(const Bus::BillingLibrary::BillingClient::Builder& builder);

    // The library's calls (main thread); the listeners are called on the store's thread.
    void startConnection(
        std::shared_ptr<Bus::BillingLibrary::BillingClientStateListener> listener) override;
    void queryProductDetailsAsync(
        const Bus::BillingLibrary::QueryProductDetailsParams& params,
        std::shared_ptr<Bus::BillingLibrary::ProductDetailsResponseListener> listener) override;
    Bus::BillingLibrary::BillingResult
    launchBillingFlow(const host::NativeActivity& activity,
                      const Bus::BillingLibrary::BillingFlowParams& params) override;
    void queryPurchasesAsync(
        const Bus::BillingLibrary::QueryPurchasesParams& params,
        std::shared_ptr<Bus::BillingLibrary::PurchasesResponseListener> listener) override;
    void
    acknowledgePurchase(const Bus::BillingLibrary::AcknowledgePurchaseParams& params,
                        std::shared_ptr<Bus::BillingLibrary::AcknowledgePurchaseResponseListener>
                            listener) override;
    void
    consumeAsync(const Bus::BillingLibrary::ConsumeParams& params,
                 std::shared_ptr<Bus::BillingLibrary::ConsumeResponseListener> listener) override;

  private:
    using UpdatesListener = std::shared_ptr<Bus::BillingLibrary::PurchasesUpdatedListener>;
    void Post(std::function<void()> job);
    void PostAfter(double seconds, std::function<void()> job);
    // Settles the pending purchases for which due holds; true when it changed any.
    void Settle(bool approve, const std::function<bool(const PendingSettlement*)>& due);
    void SettleDueNow();
    int64_t NowMillis() const;
    void Run();
    void Answer(StoreAnswer answer, std::string productId, std::string accountId);
    std::string IssueToken(const StoredPurchase& purchase) const;
    // Whether calls reach the store now; a client with automatic reconnection is connected
    // again by the call itself.
    bool EnsureConnected();
    void NotifyPurchasesUpdated(const Bus::BillingLibrary::BillingResult& result,
                                const std::vector<StoredPurchase>& purchases = {});
    // Changes the owned, paid purchase with this token under the file's lock.
    Bus::BillingLibrary::BillingResult
    ChangePaidPurchase(const std::string& purchaseToken,
                       const std::function<void(std::vector<StoredPurchase>&,
                                                std::vector<StoredPurchase>::iterator)>& change);

    Options options_;
    StorePurchasesFile file_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    struct Delayed {
        std::chrono::steady_clock::time_point due;
        std::function<void()> job;
    };
    std::vector<Delayed> delayed_; // moved to jobs_ when due
    bool busy_ = false;
    bool stop_ = false;
    bool connected_ = false;
    bool autoReconnect_ = false;
    bool pendingPurchasesEnabled_ = false;
    UpdatesListener purchasesUpdated_;
    std::shared_ptr<Bus::BillingLibrary::BillingClientStateListener> stateListener_;
    // Jobs queued on the browser's loop run only while this lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::thread thread_; // none in the browser
};

} // namespace tangle::shop
