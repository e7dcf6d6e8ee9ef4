// Two devices, one account, the real game server on loopback: two headless engines in one
// process, each with its own storage and its own online layer. Device A's progress reaches
// device B at sign-in; after both have changed while the server was down and then uploaded,
// each start merges the cloud copy with what the device holds, field by field, and both end
// with the same, larger progress. A snapshot the server refuses stays on the device and is not
// sent again.
#include <gtest/gtest.h>

#include <filesystem>

#include "OnlineDevice.h"
#include "app/sim/PlayerActions.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "game/audio/AudioManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "server/store/SqliteStore.h"

using namespace tangle;
namespace fs = std::filesystem;

namespace {

using tangle::testing::CopyAccounts;
using tangle::testing::StepUntil;
using tangle::testing::StoredProgress;
using Device = tangle::testing::OnlineDevice;
using CloudSaveIntegration = tangle::testing::OnlineServerTest;

} // namespace

TEST_F(CloudSaveIntegration, TwoDevicesOneAccountGetEachOthersProgressAndMergeIt) {
    StoredProgress afterA;
    {
        Device a(Data("a"), Settings());
        ASSERT_TRUE(a.Start("Ada").signedIn);
        for (int i = 0; i < 3; ++i)
            a.NextLevel();
        ASSERT_TRUE(a.Sync()) << "device A's progress went up";
        afterA = a.Stored();
        EXPECT_EQ(afterA.level, 3);
    }
    // The same account on a second device: its accounts file, nothing else.
    CopyAccounts(Data("a"), Data("b"));
    Device b(Data("b"), Settings());
    ASSERT_TRUE(b.Start("Ada").signedIn);
    EXPECT_TRUE(b.Cloud()->HasSynced());
    EXPECT_EQ(b.Stored(), afterA) << "device B starts where device A left off";
    b.Do([] { EXPECT_EQ(CoinsManager::Instance()->collectedCoins, CoinsManager::StartingCoins); });

    // Both play on with the server gone: A gains a level and items, spends coins and turns the
    // sound off; B gains coins and items and spins the wheel (free: A never spun).
    Device a(Data("a"), Settings());
    ASSERT_TRUE(a.Start("Ada").signedIn);
    TakeServerDown();
    a.NextLevel();
    a.Do([] {
        CoinsManager::Instance()->LessCoins(60);
        ItemInventoryManager::Instance()->AddItem(GameplayToolConfig::ItemShuffleKey, 2);
        AudioManager::Instance()->SetAudioEnabled(false);
    });
    b.Do([] {
        CoinsManager::Instance()->AddCoins(1000);
        ItemInventoryManager::Instance()->AddItem(GameplayToolConfig::ItemForceCollectKey, 1);
    });
    sim::ActionOutcome spun = sim::PlayerActions(b.engine, b.Cloud()).Spin();
    ASSERT_TRUE(spun.ok) << spun.json.dump();
    EXPECT_FALSE(spun.json["paid"].get<bool>());
    const StoredProgress localA = a.Stored(), localB = b.Stored();
    for (Device* d : {&a, &b}) {
        d->engine.RunFor(Bus::CloudSaveService::DelayedSaveSeconds + 0.5f);
        ASSERT_TRUE(StepUntil(d->engine, [&] { return !d->Cloud()->IsSaving(); }));
        EXPECT_TRUE(d->Cloud()->IsDirty()) << "the upload failed and waits for the server";
    }
    EXPECT_EQ(a.Stored(), localA) << "local progress untouched";
    EXPECT_EQ(b.Stored(), localB);

    // The server is back: both uploads go out, B's last.
    BringServerBack();
    ASSERT_TRUE(a.Sync());
    ASSERT_TRUE(b.Sync()) << "B's upload is the last one the server holds";

    // Each device's next start merges the cloud copy with its own: every counter the larger,
    // the later spin, and the sound switch as the device chose it (B never did: it takes A's,
    // which A's start uploaded with the merge).
    const StoredProgress merged{std::max(localA.level, localB.level),
                                std::max(localA.coins, localB.coins),
                                std::max(localA.shuffle, localB.shuffle),
                                std::max(localA.collect, localB.collect),
                                localB.spin,
                                0};
    EXPECT_EQ(merged.level, 4);
    EXPECT_GE(merged.coins, CoinsManager::StartingCoins + 1000);
    EXPECT_GE(merged.shuffle, 2);
    EXPECT_GE(merged.collect, 1);
    EXPECT_FALSE(merged.spin.empty());
    EXPECT_EQ(localA.sound, 0);
    EXPECT_EQ(localB.sound, -1);
    Device a2(Data("a"), Settings());
    ASSERT_TRUE(a2.Start("Ada").signedIn);
    EXPECT_EQ(a2.Stored(), merged);
    a2.Do([&] { EXPECT_EQ(CoinsManager::Instance()->collectedCoins, merged.coins); });
    StepUntil(a2.engine, [&] { return a2.Cloud()->UploadsSent() > 0 && !a2.Cloud()->IsSaving(); });
    EXPECT_GE(a2.Cloud()->UploadsSent(), 1) << "the merged progress goes up at once";

    Device b2(Data("b"), Settings());
    ASSERT_TRUE(b2.Start("Ada").signedIn);
    EXPECT_EQ(b2.Stored(), merged);
    b2.Do([] { EXPECT_FALSE(AudioManager::Instance()->IsAudioEnabled()); });
}

TEST_F(CloudSaveIntegration, UploadsAfterTheQuietPeriodAtOnceWhenAskedAndAgainWhenTheServerIsBack) {
    Device d(Data("d"), Settings());
    ASSERT_TRUE(d.Start("Ada").signedIn);
    auto settled = [&] { return StepUntil(d.engine, [&] { return !d.Cloud()->IsSaving(); }); };
    ASSERT_TRUE(settled());
    auto addCoin = [&] { d.Do([] { CoinsManager::Instance()->AddCoins(1); }); };
    const int base = d.Cloud()->UploadsSent();

    // Three changes within two seconds: one upload, ten seconds after the first.
    addCoin();
    d.engine.RunFor(1);
    addCoin();
    d.engine.RunFor(1);
    addCoin();
    d.engine.RunFor(7.5f);
    EXPECT_EQ(d.Cloud()->UploadsSent(), base) << "9.5 s after the first change";
    d.engine.RunFor(0.6f);
    ASSERT_TRUE(settled());
    EXPECT_EQ(d.Cloud()->UploadsSent(), base + 1);
    d.engine.RunFor(12);
    EXPECT_EQ(d.Cloud()->UploadsSent(), base + 1) << "later changes did not restart the wait";

    // Asked to save 4 s after a change: at once, and nothing more at the 10 s mark.
    addCoin();
    d.engine.RunFor(4);
    d.Do([] { Bus::GoogleSdkRuntime::SaveCloudSaveNow("gift_code_reward"); });
    ASSERT_TRUE(StepUntil(d.engine, [&] { return d.Cloud()->UploadsSent() == base + 2; }));
    ASSERT_TRUE(settled());
    d.engine.RunFor(8);
    EXPECT_EQ(d.Cloud()->UploadsSent(), base + 2);

    // The server goes away: the change stays local and dirty, and goes up once it is back.
    TakeServerDown();
    addCoin();
    const int coins = d.Stored().coins;
    d.engine.RunFor(10.5f);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(d.Cloud()->IsDirty());
    EXPECT_TRUE(d.Cloud()->HasDelayedSave()) << "tried again later";
    EXPECT_EQ(d.Stored().coins, coins) << "local progress untouched";
    BringServerBack();
    const int sent = d.Cloud()->UploadsSent();
    d.engine.RunFor(10.5f);
    ASSERT_TRUE(StepUntil(
        d.engine, [&] { return d.Cloud()->UploadsSent() > sent && !d.Cloud()->IsSaving(); }));
    EXPECT_FALSE(d.Cloud()->IsDirty());
}

// A device holding progress no account could have: the server refuses its snapshot once and
// flags the account; the device keeps its progress, says nothing to the player, and sends that
// snapshot again neither on its own nor when asked to save, only once the progress changes.
TEST_F(CloudSaveIntegration, ARefusedSnapshotKeepsTheLocalProgressAndIsNotSentAgain) {
    Device d(Data("d"), Settings());
    ASSERT_TRUE(d.Start("Ada").signedIn);
    ASSERT_TRUE(StepUntil(d.engine, [&] { return !d.Cloud()->IsSaving(); }));
    const int before = d.Cloud()->UploadsSent();
    auto refusalsOnServer = [&] {
        std::string error;
        auto store = server::SqliteStore::Open(ServerDatabase(), &error);
        EXPECT_TRUE(store) << error;
        int64_t refusals = 0;
        for (const server::FlagRecord& flag : store->Flagged())
            refusals += 1 + flag.repeats;
        return refusals;
    };

    d.Do([] { CoinsManager::Instance()->AddCoins(999999000); });
    const StoredProgress impossible = d.Stored();
    ASSERT_TRUE(d.Sync());
    EXPECT_EQ(d.Cloud()->UploadsSent(), before + 1);
    EXPECT_TRUE(d.Cloud()->HoldsRefusedSnapshot());
    EXPECT_FALSE(d.Cloud()->HasDelayedSave()) << "a refusal is no failure to try again";
    EXPECT_EQ(refusalsOnServer(), 1);
    EXPECT_EQ(d.Stored(), impossible) << "the local progress is kept";
    bool said = false;
    for (const std::string& line : log.Texts())
        said |= line.find("code=snapshot_coins_unearned") != std::string::npos;
    EXPECT_TRUE(said) << "a log line, nothing for the player";

    // Minutes on, a pause and a quit: the same progress goes nowhere.
    d.engine.RunFor(300);
    d.Do([] {
        Bus::GoogleSdkRuntime::SaveCloudSaveNow("application_pause");
        Bus::GoogleSdkRuntime::SaveCloudSaveNow("application_quit");
    });
    d.engine.RunFor(60);
    ASSERT_TRUE(StepUntil(d.engine, [&] { return !d.Cloud()->IsSaving(); }));
    EXPECT_EQ(d.Cloud()->UploadsSent(), before + 1);
    EXPECT_EQ(refusalsOnServer(), 1);

    // A change of the progress is sent once, and refused once.
    d.Do([] { CoinsManager::Instance()->AddCoins(1); });
    ASSERT_TRUE(d.Sync());
    d.engine.RunFor(300);
    ASSERT_TRUE(StepUntil(d.engine, [&] { return !d.Cloud()->IsSaving(); }));
    EXPECT_EQ(d.Cloud()->UploadsSent(), before + 2);
    EXPECT_EQ(refusalsOnServer(), 2);
    EXPECT_EQ(d.Stored().coins, impossible.coins + 1);
}
