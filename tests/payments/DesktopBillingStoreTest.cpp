// The desktop store stand-in on its own thread: a purchase paid later ("Pay later") is
// reported pending at once and, when the store is told to clear such payments by itself,
// completed later under a new token, which the purchases file then holds as purchased; the
// store settles by its own wall clock, in the run or at the next start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>

#include "app/shop/store/DesktopBillingStore.h"
#include "host/Log.h"
#include "wire/Record.h"

using namespace tangle::shop;
namespace BL = Bus::BillingLibrary;

namespace {

// Records what the store tells a listener, from the store's thread.
class RecordingListener final : public host::NativeProxy {
  public:
    void Invoke(const std::string& method, const host::NativeArgs& args) override {
        std::lock_guard lock(mutex);
        calls.push_back({method, host::NativeArg<int64_t>(args, 0, -1),
                         host::NativeArg<std::string>(args, 2, "")});
        changed.notify_all();
    }
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10),
                                [&] { return calls.size() >= count; });
    }
    struct Call {
        std::string method;
        int64_t code;
        std::string json;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
};

std::vector<BL::Purchase> Purchases(const std::string& json) {
    auto list = Bus::ReadJson<BL::PurchaseList>(json);
    return list.value ? list.value->items : std::vector<BL::Purchase>{};
}

} // namespace

TEST(DesktopBillingStore, APurchasePaidLaterIsPendingFirstAndCompletedByTheStoreLater) {
    std::random_device random;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tangle-store-" + std::to_string(random()));
    DesktopBillingStore::Options options;
    options.storeKey = "store-key";
    options.purchasesFile = dir / StorePurchasesFile::FileName;
    options.presentSheet = [](const SheetRequest&, std::function<void(StoreAnswer)> answer) {
        answer(StoreAnswer::PayLater);
    };
    options.completePendingAfterSeconds = 0.05;
    DesktopBillingStore store(options);
    auto updates = std::make_shared<RecordingListener>();
    auto state = std::make_shared<RecordingListener>();
    store.Build({host::NativeActivity{"MainActivity"}, updates});
    store.StartConnection({int64_t(1), state});
    ASSERT_TRUE(state->WaitFor(1));
    store.LaunchBillingFlow({int64_t(1), host::NativeActivity{"MainActivity"},
                             std::string("coins_pack_3"), std::string("offer"),
                             std::string("TO-order-1")});

    ASSERT_TRUE(updates->WaitFor(2)) << "the pending purchase was never completed";
    auto pending = Purchases(updates->calls[0].json);
    auto completed = Purchases(updates->calls[1].json);
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(pending[0].purchaseState, 2);
    EXPECT_EQ(completed[0].purchaseState, 1);
    EXPECT_NE(completed[0].purchaseToken, pending[0].purchaseToken);
    EXPECT_EQ(completed[0].accountIdentifiers->obfuscatedAccountId, "TO-order-1");
    auto owned = store.OwnedPurchases();
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].purchaseToken, completed[0].purchaseToken);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

namespace {

// A store on its own file, its wall clock the test's.
struct ClockedStore {
    ClockedStore(const std::filesystem::path& file, std::atomic<int64_t>& clock) {
        DesktopBillingStore::Options options;
        options.storeKey = "store-key";
        options.purchasesFile = file;
        options.presentSheet = [](const SheetRequest&, std::function<void(StoreAnswer)> answer) {
            answer(StoreAnswer::PayLater);
        };
        options.completePendingAfterSeconds = 20;
        options.clockMillis = [&clock] { return clock.load(); };
        store = std::make_unique<DesktopBillingStore>(options);
        store->Build({host::NativeActivity{"MainActivity"}, updates});
        store->StartConnection({int64_t(1), state});
        EXPECT_TRUE(state->WaitFor(1));
    }
    void PayLater(const std::string& orderNo) {
        store->LaunchBillingFlow({int64_t(1), host::NativeActivity{"MainActivity"},
                                  std::string("coins_pack_3"), std::string("offer"), orderNo});
        store->Flush();
    }
    std::shared_ptr<RecordingListener> updates = std::make_shared<RecordingListener>();
    std::shared_ptr<RecordingListener> state = std::make_shared<RecordingListener>();
    std::unique_ptr<DesktopBillingStore> store;
};

} // namespace

// The store settles on its own clock: a payment made with "Pay later" clears 20 s on, whether
// the game is still running then or was closed and starts again later.
TEST(DesktopBillingStore, APurchasePaidLaterClearsByTheStoresClockInTheRunOrAtTheNextStart) {
    std::random_device random;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tangle-store-" + std::to_string(random()));
    const std::filesystem::path file = dir / StorePurchasesFile::FileName;
    std::atomic<int64_t> clock{1'767'225'600'000};

    {
        ClockedStore run(file, clock);
        run.PayLater("TO-order-1");
        ASSERT_EQ(run.updates->calls.size(), 1u);
        EXPECT_EQ(Purchases(run.updates->calls[0].json).at(0).purchaseState, 2);
        clock += 19'000;
        run.store->SettleDue();
        run.store->Flush();
        EXPECT_EQ(run.updates->calls.size(), 1u) << "not due yet";
        clock += 1'000;
        run.store->SettleDue();
        ASSERT_TRUE(run.updates->WaitFor(2)) << "due while the game runs";
        auto completed = Purchases(run.updates->calls[1].json);
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(completed[0].purchaseState, 1);
        EXPECT_EQ(completed[0].accountIdentifiers->obfuscatedAccountId, "TO-order-1");
    }
    StorePurchasesFile(file).Update([](auto& list) { list.clear(); }); // the server consumed it
    {
        ClockedStore run(file, clock);
        run.PayLater("TO-order-2");
        ASSERT_EQ(StorePurchasesFile(file).Settlements().size(), 1u) << "kept with the purchase";
    } // the game is closed
    clock += 60'000;
    ClockedStore next(file, clock); // the next start
    auto owned = next.store->OwnedPurchases();
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].purchaseState, 1) << "cleared while the game was closed";
    EXPECT_EQ(owned[0].accountIdentifiers->obfuscatedAccountId, "TO-order-2");
    EXPECT_TRUE(StorePurchasesFile(file).Settlements().empty());
    ASSERT_TRUE(next.updates->WaitFor(1));
    EXPECT_EQ(Purchases(next.updates->calls[0].json).at(0).purchaseState, 1);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
