// The game's cloud snapshot: built from the store, merged field by field (larger counters,
// later spin time), written back without raising cloud-save notices, and read from the server's
// text with malformed or implausible snapshots refused.
#include <gtest/gtest.h>

#include "app/cloud/TangleCloudSaveAdapter.h"
#include "game/audio/AudioManager.h"
#include "game/economy/CoinsManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game_flow/FlowWorld.h"
#include "host/device/Device.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"

using namespace tangle;
using Bus::GameCloudSaveData;
using tangle::testing::FlowWorld;

namespace {

// The sound field is left alone here, so it keeps the record's default of -1, the value of a
// switch that was never touched. Cases about sound set it with WithSound on top.
GameCloudSaveData Snapshot(int level, int coins, int shuffle, int collect, std::string spin = "",
                           int64_t savedAt = 0) {
    GameCloudSaveData s;
    s.level = level;
    s.coins_amount = coins;
    s.item_shuffle_count = shuffle;
    s.item_force_collect_count = collect;
    s.last_spin_time = std::move(spin);
    s.saved_at = savedAt;
    return s;
}

GameCloudSaveData WithSound(GameCloudSaveData s, int audioEnabled) {
    s.audio_enabled = audioEnabled;
    return s;
}

// The spin times in these tests are written month first with AM or PM, the en-US form, so the
// culture is pinned before the managers are added. The one frame lets the managers start, which
// puts the fresh balance of 100 in place for BuildSnapshot.
struct AdapterWorld : FlowWorld {
    AdapterWorld() {
        host::Device::Of(engine).cultureName = "en-US";
        AddEconomy();
        Frame();
    }
    TangleCloudSaveAdapter adapter;
};

} // namespace

TEST(TangleCloudSaveAdapter, MergeKeepsTheLargerCounterAndTheLaterSpinFieldByField) {
    AdapterWorld w;
    const std::string early = "12/23/2026 9:00:00 AM", late = "12/23/2026 9:00:00 PM";
    struct Case {
        const char* what;
        GameCloudSaveData local, remote, merged;
    };
    // In the mixed case level 12 and collect 2 come from the local side, coins 950, shuffle 3 and
    // saved_at 70 from the remote, so neither side wins as a whole. The equal spins differ only in
    // a leading zero: compared as text, "9:00" sorts after "09:00" and the remote would win, so
    // expecting the local text proves that parsed times are compared and a tie stays local. A spin
    // text that is unreadable or empty loses to a readable one.
    const Case cases[] = {
        {"mixed", Snapshot(12, 300, 0, 2, "", 50), Snapshot(10, 950, 3, 1, "", 70),
         Snapshot(12, 950, 3, 2, "", 70)},
        {"later spin remote", Snapshot(1, 1, 1, 1, early), Snapshot(0, 0, 0, 0, late),
         Snapshot(1, 1, 1, 1, late)},
        {"later spin local", Snapshot(0, 0, 0, 0, late), Snapshot(0, 0, 0, 0, early),
         Snapshot(0, 0, 0, 0, late)},
        {"equal spins: the local text", Snapshot(0, 0, 0, 0, "12/23/2026 09:00:00 AM"),
         Snapshot(0, 0, 0, 0, early), Snapshot(0, 0, 0, 0, "12/23/2026 09:00:00 AM")},
        {"unreadable local spin", Snapshot(0, 0, 0, 0, "garbage"), Snapshot(0, 0, 0, 0, early),
         Snapshot(0, 0, 0, 0, early)},
        {"empty remote spin", Snapshot(0, 0, 0, 0, early), Snapshot(0, 0, 0, 0, ""),
         Snapshot(0, 0, 0, 0, early)},
        {"a corrupt cloud copy (default record) lowers nothing", Snapshot(7, 40, 2, 3, late),
         GameCloudSaveData{}, Snapshot(7, 40, 2, 3, late)},
        {"sound: the device's own choice stands", WithSound(Snapshot(0, 0, 0, 0), 1),
         WithSound(Snapshot(0, 0, 0, 0), 0), WithSound(Snapshot(0, 0, 0, 0), 1)},
        {"sound: a device that never chose takes the account's", Snapshot(0, 0, 0, 0),
         WithSound(Snapshot(0, 0, 0, 0), 0), WithSound(Snapshot(0, 0, 0, 0), 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(w.adapter.Merge(&c.local, &c.remote), c.merged);
    }
    // With one side null the other comes back unchanged, and with both null the result is a
    // default record, so a caller needs no null check of its own.
    GameCloudSaveData only = Snapshot(4, 4, 4, 4);
    EXPECT_EQ(w.adapter.Merge(&only, nullptr), only);
    EXPECT_EQ(w.adapter.Merge(nullptr, &only), only);
    EXPECT_EQ(w.adapter.Merge(nullptr, nullptr), GameCloudSaveData{});
}

TEST(TangleCloudSaveAdapter, ReadsTheServersTextAndRefusesMalformedOrImplausibleSnapshots) {
    AdapterWorld w;
    struct Case {
        const char* text;
        GameCloudSaveData expected;
        // Only the start is compared, because a failed read adds varying detail after the colon.
        const char* logged; // a line that starts so, or nullptr for none
    };
    GameCloudSaveData seven;
    seven.level = 7;
    // Two kinds of refusal are told apart by their log line. Text that does not parse or does not
    // fit a field's type fails to deserialize: 99999999999 is beyond a 32-bit int. The number
    // 2000000000 does fit, so it gets through parsing and is then refused as implausible. Empty
    // text and null give the default record without any such line. Key names match whatever their
    // case, and unknown keys are skipped.
    const Case cases[] = {
        {"", {}, nullptr},
        {"null", {}, nullptr},
        {R"({"level":7})", seven, nullptr},
        {R"({"LEVEL":7,"unknown":[1,2]})", seven, nullptr},
        {"{not json", {}, "TangleCloudSaveAdapter deserialize failed: "},
        {R"({"level":"seven"})", {}, "TangleCloudSaveAdapter deserialize failed: "},
        {"[1,2,3]", {}, "TangleCloudSaveAdapter deserialize failed: "},
        {R"({"coins_amount":2000000000})", {}, "TangleCloudSaveAdapter: cloud snapshot refused"},
        {R"({"level":999999999})", {}, "TangleCloudSaveAdapter: cloud snapshot refused"},
        {R"({"item_shuffle_count":5000000})", {}, "TangleCloudSaveAdapter: cloud snapshot refused"},
        {R"({"coins_amount":99999999999})", {}, "TangleCloudSaveAdapter deserialize failed: "},
        {R"({"audio_enabled":5})", {}, "TangleCloudSaveAdapter: cloud snapshot refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this a line logged by an earlier case could satisfy the search for the current
        // one.
        w.log.Clear();
        EXPECT_EQ(w.adapter.Deserialize(c.text), c.expected);
        bool found = false;
        for (const std::string& line : w.log.Texts())
            found |= c.logged && line.rfind(c.logged, 0) == 0;
        EXPECT_EQ(found, c.logged != nullptr);
    }
    // This is well-formed JSON with a 500-character spin time, and it still yields the default
    // record.
    std::string big = R"({"last_spin_time":")" + std::string(500, '1') + R"("})";
    EXPECT_EQ(w.adapter.Deserialize(big), GameCloudSaveData{});
    // Round trip, compact, in field order.
    GameCloudSaveData s = Snapshot(3, 250, 1, 2, "12/23/2026 9:00:00 PM", 1798066800);
    // The untouched sound value is written out as -1 rather than left out, so reading the text
    // back does not turn "never chosen" into a choice.
    EXPECT_EQ(w.adapter.Serialize(&s),
              R"({"version":1,"saved_at":1798066800,"level":3,"coins_amount":250,)"
              R"("item_shuffle_count":1,"item_force_collect_count":2,)"
              R"("last_spin_time":"12/23/2026 9:00:00 PM","audio_enabled":-1})");
    EXPECT_EQ(w.adapter.Deserialize(w.adapter.Serialize(&s)), s);
}

TEST(TangleCloudSaveAdapter, BuildsFromTheStoreAndAppliesWithoutRaisingNotices) {
    AdapterWorld w;
    GameCloudSaveData fresh = w.adapter.BuildSnapshot();
    // The 100 was granted by the frame in the AdapterWorld constructor; the other values show what
    // an absent key reads as.
    EXPECT_EQ(fresh.coins_amount, 100);
    EXPECT_EQ(fresh.level, 0);
    EXPECT_EQ(fresh.item_shuffle_count + fresh.item_force_collect_count, 0);
    EXPECT_EQ(fresh.last_spin_time, "");
    EXPECT_EQ(fresh.audio_enabled, -1) << "the sound switch was never touched";
    EXPECT_GT(fresh.saved_at, 0);

    // A spin time is stored first so that its removal by the empty one in the snapshot can be
    // seen. The recorder is cleared next, so the marks checked below can come only from
    // ApplySnapshot.
    host::PlayerPrefs::SetString(TangleCloudSaveAdapter::LastSpinTimeKey, "12/23/2026 9:00:00 AM");
    w.facade.Clear();
    // Coins of -20 and a collect count of -1 are out of range on purpose, to show that both are
    // raised to 0 when stored.
    GameCloudSaveData restored = Snapshot(5, -20, 3, -1, "");
    restored.audio_enabled = 0;
    w.adapter.ApplySnapshot(&restored);
    EXPECT_FALSE(AudioManager::Instance()->IsAudioEnabled()) << "the account's sound choice";
    EXPECT_EQ(w.adapter.BuildSnapshot().audio_enabled, 0);
    EXPECT_TRUE(w.facade.Dirty().empty()) << "a restore uploads nothing by itself";
    // Suppression is counted as a depth, so it has to be back at 0 after the restore; a leftover
    // level would silence later changes too. The AddCoins call at the end checks the same thing
    // from outside.
    EXPECT_EQ(Bus::GoogleSdkRuntime::SuppressDirtyDepth(), 0);
    EXPECT_EQ(host::PlayerPrefs::GetInt(TangleCloudSaveAdapter::LevelKey), 5);
    // The fallback of -1 tells a stored 0 from a missing key, which a fallback of 0 would hide.
    EXPECT_EQ(host::PlayerPrefs::GetInt(CoinsManager::CoinsKey, -1), 0) << "negatives store as 0";
    EXPECT_EQ(host::PlayerPrefs::GetInt(GameplayToolConfig::ItemShuffleKey), 3);
    EXPECT_EQ(host::PlayerPrefs::GetInt(GameplayToolConfig::ItemForceCollectKey, -1), 0);
    EXPECT_FALSE(host::PlayerPrefs::HasKey(TangleCloudSaveAdapter::LastSpinTimeKey))
        << "an empty spin time frees the next spin";
    // The running manager and its label must follow the store. If the manager kept its old 100,
    // the next change would be counted from that and overwrite the restored balance.
    EXPECT_EQ(CoinsManager::Instance()->collectedCoins, 0);
    EXPECT_EQ(w.coinsLabel->text, "$0");
    // Notices flow again afterwards.
    CoinsManager::Instance()->AddCoins(5);
    EXPECT_EQ(w.facade.Dirty(), std::vector<std::string>{"coins_added"});
}
