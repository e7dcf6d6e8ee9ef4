// DesktopBillingStore: the desktop's stand-in for the store's billing library, registered in
// the engine's native plugins under the library's class name and keeping its contract
// (BillingLibrary.h): a connection that can drop and must be started again, product details
// with prices in the player's locale, a purchase sheet in the game window (Buy, Cancel,
// "Pay later" → a pending purchase the store completes or declines later, a declined card),
// "item already owned" while a purchase of the product is unconsumed, and listeners called on
// a thread of the store's own. Purchases are kept in a durable file (StorePurchasesFile);
// their tokens are signed with the game server's store key, so the server's check is real.
// Consumption is the server's: it removes a purchase from the file.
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
#include "host/plugins/NativePlugins.h"

namespace tangle::shop {

enum class StoreAnswer { Buy, Cancel, PayLater, Decline };

// What the sheet shows for one purchase.
struct SheetRequest {
    std::string productId;
    std::string title;
    std::string formattedPrice;
};

class DesktopBillingStore {
  public:
    static constexpr const char* DeclinedMessage = "The card was declined.";
    static constexpr const char* DisconnectedMessage = "Billing service disconnected.";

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

    // Registers the store under the library's class name; it lives as long as the
    // registration. The returned pointer lets a test or the harness drop the connection or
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
    std::vector<Bus::BillingLibrary::Purchase> OwnedPurchases() const { return file_.Read(); }

    // The library's calls (main thread).
    host::NativeValue Build(const host::NativeArgs& args);
    void StartConnection(const host::NativeArgs& args);
    void QueryProductDetails(const host::NativeArgs& args);
    host::NativeValue LaunchBillingFlow(const host::NativeArgs& args);
    void QueryPurchases(const host::NativeArgs& args);

  private:
    using Listener = std::shared_ptr<host::NativeProxy>;
    void Post(std::function<void()> job);
    void PostAfter(double seconds, std::function<void()> job);
    // Settles the pending purchases for which due holds; true when it changed any.
    void Settle(bool approve, const std::function<bool(const PendingSettlement*)>& due);
    void SettleDueNow();
    int64_t NowMillis() const;
    void Run();
    void Answer(StoreAnswer answer, std::string productId, std::string accountId);
    std::string IssueToken(const Bus::BillingLibrary::Purchase& purchase) const;
    bool Connected() const;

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
    Listener purchasesUpdated_;
    Listener stateListener_;
    // Jobs queued on the browser's loop run only while this lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::thread thread_; // none in the browser
};

} // namespace tangle::shop
