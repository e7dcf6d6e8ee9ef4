// The desktop store stand-in on its own thread: a purchase paid later ("Pay later") is
// reported pending at once and, when the store is told to clear such payments by itself,
// completed later under a new token, which the purchases file then holds as purchased.
#include <gtest/gtest.h>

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
    // Keeps only argument 0 as the code and argument 2 as the JSON, with -1 and "" as fallbacks.
    // The lock covers the push, since the test waits on the same list from another thread.
    void Invoke(const std::string& method, const host::NativeArgs& args) override {
        std::lock_guard lock(mutex);
        calls.push_back({method, host::NativeArg<int64_t>(args, 0, -1),
                         host::NativeArg<std::string>(args, 2, "")});
        changed.notify_all();
    }
    // The condition is checked under the lock before sleeping, so calls that arrived earlier count
    // too. After ten seconds without enough calls it returns false instead of hanging the test.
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

// Text that does not parse gives an empty list, so the caller's size check fails before anything
// is indexed.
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
    // Answers for the buyer at once, without showing a sheet.
    options.presentSheet = [](const SheetRequest&, std::function<void(StoreAnswer)> answer) {
        answer(StoreAnswer::PayLater);
    };
    options.completePendingAfterSeconds = 0.05;
    DesktopBillingStore store(options);
    // Two listeners keep the counts apart: updates hears about purchases, state about the
    // connection. WaitFor(1) on state therefore cannot be satisfied by a purchase.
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
    // 2 is the pending state and 1 the purchased one.
    EXPECT_EQ(pending[0].purchaseState, 2);
    EXPECT_EQ(completed[0].purchaseState, 1);
    EXPECT_NE(completed[0].purchaseToken, pending[0].purchaseToken);
    EXPECT_EQ(completed[0].accountIdentifiers->obfuscatedAccountId, "TO-order-1");
    // A single entry with the second token means that completion replaced the pending purchase
    // rather than adding one beside it.
    auto owned = store.OwnedPurchases();
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].purchaseToken, completed[0].purchaseToken);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
