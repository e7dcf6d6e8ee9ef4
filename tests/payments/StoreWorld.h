// The desktop store stand-in on its own file in a fresh folder, and a listener that records
// everything the store says through the billing library's listener interfaces (on the store's
// thread, which it notes).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/shop/store/DesktopBillingStore.h"
#include "bus/billing/library/BillingClient.h"

namespace store_testing {

namespace BL = Bus::BillingLibrary;

// One listener call as the store made it. Values a call doesn't carry keep their defaults, so an
// empty list can mean "none returned" or "not part of this call"; `call` tells which. Add({...})
// fills the members by position, so the first four must stay in this order.
struct Heard {
    std::string call;
    int code = 0;
    std::string message;
    std::vector<BL::Purchase> purchases;
    std::vector<std::string> productIds; // details returned
    std::vector<std::string> unfetched;
    std::vector<BL::ProductDetails> details;
    std::string token; // consume
    // Set by Add; whatever a caller puts here is overwritten.
    std::thread::id thread;
};

// A single object serves as listener for setup, queries, purchases, consumes and acknowledgements,
// so calls of different kinds land in one list in the order they arrived.
class Recorder final : public BL::BillingClientStateListener,
                       public BL::ProductDetailsResponseListener,
                       public BL::PurchasesUpdatedListener,
                       public BL::PurchasesResponseListener,
                       public BL::ConsumeResponseListener,
                       public BL::AcknowledgePurchaseResponseListener {
  public:
    void onBillingSetupFinished(const BL::BillingResult& r) override {
        Add({"onBillingSetupFinished", r.getResponseCode(), r.getDebugMessage()});
    }
    void onBillingServiceDisconnected() override { Add({"onBillingServiceDisconnected"}); }
    void onProductDetailsResponse(const BL::BillingResult& r,
                                  const BL::QueryProductDetailsResult& result) override {
        Heard heard{"onProductDetailsResponse", r.getResponseCode(), r.getDebugMessage()};
        for (const auto& d : result.getProductDetailsList())
            heard.productIds.push_back(d.getProductId());
        for (const auto& u : result.getUnfetchedProductList())
            heard.unfetched.push_back(u.getProductId());
        // Keeps the full details beside the bare ids, so a test can compare plain strings or look
        // at a whole product.
        heard.details = result.getProductDetailsList();
        Add(std::move(heard));
    }
    void onPurchasesUpdated(const BL::BillingResult& r,
                            const std::vector<BL::Purchase>& purchases) override {
        Add({"onPurchasesUpdated", r.getResponseCode(), r.getDebugMessage(), purchases});
    }
    void onQueryPurchasesResponse(const BL::BillingResult& r,
                                  const std::vector<BL::Purchase>& purchases) override {
        Add({"onQueryPurchasesResponse", r.getResponseCode(), r.getDebugMessage(), purchases});
    }
    void onConsumeResponse(const BL::BillingResult& r, const std::string& token) override {
        Heard heard{"onConsumeResponse", r.getResponseCode(), r.getDebugMessage()};
        heard.token = token;
        Add(std::move(heard));
    }
    void onAcknowledgePurchaseResponse(const BL::BillingResult& r) override {
        Add({"onAcknowledgePurchaseResponse", r.getResponseCode(), r.getDebugMessage()});
    }

    // Waits (on the store's thread) until `count` answers arrived; false after ten seconds.
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        // `count` is the total since the recorder was made, not the number of new calls: with two
        // already heard, waiting for one more takes WaitFor(3). The condition is tested before
        // sleeping, so calls that came earlier count too.
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return calls_.size() >= count; });
    }
    // Returns a copy, so a test can walk the list without the lock while the store goes on adding
    // to it.
    std::vector<Heard> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Before the first call this gives a default Heard, whose code is 0; an empty `call` tells it
    // from a real answer.
    Heard Last() const {
        std::lock_guard lock(mutex_);
        return calls_.empty() ? Heard{} : calls_.back();
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

  private:
    void Add(Heard heard) {
        // Has to be read here, since Add runs inside the callback and so on the thread that made
        // it.
        heard.thread = std::this_thread::get_id();
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(heard));
        changed_.notify_all();
    }
    // Mutable because the const readers lock it too.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Heard> calls_;
};

// A fresh folder, removed at the end of the test.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::random_device random;
        // Only picks the name; the folder isn't created here. The random number keeps runs side by
        // side apart.
        path =
            std::filesystem::temp_directory_path() / ("tangle-store-" + std::to_string(random()));
    }
    ~TempFolder() {
        // With an error code remove_all reports failure instead of throwing, which inside a
        // destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path StoreFile() const {
        return path / tangle::shop::StorePurchasesFile::FileName;
    }
};

// The store's options for a file, every sheet answered with `answer`.
inline tangle::shop::DesktopBillingStore::Options
StoreOptions(const std::filesystem::path& file, const tangle::shop::StoreAnswer& answer) {
    tangle::shop::DesktopBillingStore::Options options;
    options.storeKey = "store-key";
    options.purchasesFile = file;
    // Holds `answer` by reference: it must outlive the options and every store that uses them, so
    // don't pass a temporary. Changing it between purchases changes what the next sheet answers.
    options.presentSheet = [&answer](const tangle::shop::SheetRequest&,
                                     std::function<void(tangle::shop::StoreAnswer)> choose) {
        // Answers before presentSheet returns, on the thread that asked for the sheet.
        choose(answer);
    };
    return options;
}

inline int State(const BL::Purchase& p) {
    return p.getPurchaseState();
}

// A purchase without account identifiers reads as an empty string, so tests can compare without a
// null check.
inline std::string AccountId(const BL::Purchase& p) {
    return p.getAccountIdentifiers() ? p.getAccountIdentifiers()->getObfuscatedAccountId() : "";
}

} // namespace store_testing
