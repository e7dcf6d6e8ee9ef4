// The player's stored progress: what a new player reads, which write stores what and tells
// whom with which reason, and a reset that keeps what the app's clearer keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/save/Progress.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"

using host::PlayerPrefs;
using tangle::Progress;
using tangle::ProgressChanged;
using tangle::ProgressReason;

namespace {

// An engine whose progress notices are recorded as their reason texts.
struct ProgressWorld {
    // Making the engine current points the static PlayerPrefs calls in the tests at this engine's
    // store. The listener captures this, so a ProgressWorld must stay where it was built and not
    // be copied or moved.
    ProgressWorld() {
        engine.MakeCurrent();
        progress.Subscribe(
            [this](const ProgressChanged& change) { notices.emplace_back(change.Text()); });
    }
    host::Engine engine;
    // Must stay below engine, since members are initialised in the order they are declared and
    // this one is looked up from it.
    Progress& progress = Progress::Of(engine);
    std::vector<std::string> notices;
};

using Strings = std::vector<std::string>;

} // namespace

TEST(Progress, ANewPlayerStartsOnTheFirstLevelWithAHundredCoinsAndNothingElse) {
    ProgressWorld w;
    EXPECT_EQ(w.progress.Level(), 0);
    EXPECT_EQ(w.progress.Coins(), 100);
    EXPECT_EQ(w.progress.ItemCount(Progress::ItemShuffleKey), 0);
    EXPECT_EQ(w.progress.ItemCount(Progress::ItemForceCollectKey), 0);
    EXPECT_EQ(w.progress.LastSpinTime(), std::nullopt);
    // Whether the player ever chose a sound setting is kept apart from its effect: nothing is
    // stored, yet AudioEnabled falls back to on.
    EXPECT_EQ(w.progress.AudioSetting(), std::nullopt);
    EXPECT_TRUE(w.progress.AudioEnabled());
    EXPECT_TRUE(w.notices.empty()) << "reading tells nobody";
}

// Each row makes one Save call in a world of its own, so the single expected notice and the stored
// value can come from that call alone.
TEST(Progress, EachChangeOfThePlayerStoresItsValueAndTellsItsReasonOnce) {
    struct Case {
        const char* reason;
        std::function<void(Progress&)> write;
        const char* key;
        std::string stored; // as text, read back from the store
    };
    auto asText = [](const char* key) {
        return key == std::string(Progress::LastSpinTimeKey)
                   ? PlayerPrefs::GetString(key, "<none>")
                   : std::to_string(PlayerPrefs::GetInt(key, -1));
    };
    // The numbers passed are new totals, not differences: saving 150 as coins_added over a
    // starting balance of 100 stores 150, not 250.
    const Case cases[] = {
        {"level_completed", [](Progress& p) { p.SaveLevel(4, ProgressReason::LevelCompleted); },
         Progress::LevelKey, "4"},
        {"level_skipped", [](Progress& p) { p.SaveLevel(5, ProgressReason::LevelSkipped); },
         Progress::LevelKey, "5"},
        {"coins_added", [](Progress& p) { p.SaveCoins(150, ProgressReason::CoinsAdded); },
         Progress::CoinsKey, "150"},
        {"coins_spent", [](Progress& p) { p.SaveCoins(0, ProgressReason::CoinsSpent); },
         Progress::CoinsKey, "0"},
        {"item_added",
         [](Progress& p) {
             p.SaveItemCount(Progress::ItemShuffleKey, 3, ProgressReason::ItemAdded);
         },
         Progress::ItemShuffleKey, "3"},
        {"item_used",
         [](Progress& p) {
             p.SaveItemCount(Progress::ItemForceCollectKey, 1, ProgressReason::ItemUsed);
         },
         Progress::ItemForceCollectKey, "1"},
        {"spin_started", [](Progress& p) { p.SaveSpinStarted("12/23/2026 12:00:00 PM"); },
         Progress::LastSpinTimeKey, "12/23/2026 12:00:00 PM"},
        {"sound_changed", [](Progress& p) { p.SaveAudioEnabled(false); }, Progress::AudioEnabledKey,
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ProgressWorld w;
        c.write(w.progress);
        EXPECT_EQ(asText(c.key), c.stored);
        EXPECT_EQ(w.notices, Strings{c.reason});
    }
}

// The Store methods write the same values as the Save methods but take no reason and notify
// nobody. ClearAll is silent in the same way, unlike ResetAll.
TEST(Progress, WritesThatAreNotThePlayersOwnChangeStoreWithoutANotice) {
    ProgressWorld w;
    w.progress.StoreLevel(20);
    w.progress.StoreCoins(340);
    w.progress.StoreItemCount(Progress::ItemShuffleKey, 2);
    // The time is kept as plain text: this day-first form comes back unchanged, just as the other
    // format does in the cases above.
    w.progress.StoreLastSpinTime("23.12.2026 12:00:00");
    w.progress.StoreAudioEnabled(false);
    EXPECT_EQ(w.progress.Level(), 20);
    EXPECT_EQ(w.progress.Coins(), 340);
    EXPECT_EQ(w.progress.ItemCount(Progress::ItemShuffleKey), 2);
    EXPECT_EQ(w.progress.LastSpinTime(), "23.12.2026 12:00:00");
    // Compares an optional, so it passes only if false was really stored; an unset value would not
    // equal false.
    EXPECT_EQ(w.progress.AudioSetting(), false);

    w.progress.StoreLastSpinTime("");
    EXPECT_FALSE(PlayerPrefs::HasKey(Progress::LastSpinTimeKey)) << "an empty time is no spin";
    w.progress.ClearAll();
    EXPECT_EQ(w.progress.Coins(), 100);
    EXPECT_TRUE(w.notices.empty());
}

// Without a clearer, a reset wipes every key the test stored, the order cache included. With one,
// the clearer alone decides what survives, while level and coins still fall back to a new player's
// values.
TEST(Progress, AResetEmptiesTheStoreButWhatTheClearerKeepsAndTellsOnce) {
    const char* const kept = "google_sdk_order_cache";
    for (bool withClearer : {false, true}) {
        SCOPED_TRACE(withClearer ? "the app's clearer" : "no clearer");
        ProgressWorld w;
        if (withClearer)
            w.progress.SetStoreClearer([kept] {
                // The value has to be read before DeleteAll and written back after it; in any
                // other order it would be lost.
                const std::string orders = PlayerPrefs::GetString(kept);
                PlayerPrefs::DeleteAll();
                PlayerPrefs::SetString(kept, orders);
            });
        // Stored silently, so that the reset's own notice is the only one recorded.
        w.progress.StoreLevel(12);
        w.progress.StoreCoins(900);
        PlayerPrefs::SetString("auth_token", "token");
        PlayerPrefs::SetString(kept, R"({"createdOrders":[]})");

        w.progress.ResetAll();
        EXPECT_EQ(w.progress.Level(), 0);
        EXPECT_EQ(w.progress.Coins(), 100);
        EXPECT_FALSE(PlayerPrefs::HasKey("auth_token"));
        EXPECT_EQ(PlayerPrefs::HasKey(kept), withClearer);
        EXPECT_EQ(w.notices, Strings{"progress_reset"});
    }
}

TEST(Progress, ListenersAreToldInOrderUntilTheyLeaveAndEachEngineTellsItsOwn) {
    ProgressWorld w;
    Strings order;
    int first = w.progress.Subscribe([&](const ProgressChanged&) { order.push_back("first"); });
    w.progress.Subscribe([&](const ProgressChanged&) { order.push_back("second"); });
    host::Engine other;
    Progress::Of(other).Subscribe([&](const ProgressChanged&) { order.push_back("other"); });

    // Another engine has been built since w, so w's is made current again before its progress is
    // written.
    w.engine.MakeCurrent();
    w.progress.SaveCoins(1, ProgressReason::CoinsSpent);
    EXPECT_EQ(order, (Strings{"first", "second"}));
    w.progress.Unsubscribe(first);
    // After the first listener leaves, the second still hears the change. The world's own
    // listener, subscribed before both, hears both writes, and the other engine's listener hears
    // neither.
    w.progress.SaveCoins(2, ProgressReason::CoinsAdded);
    EXPECT_EQ(order, (Strings{"first", "second", "second"}));
    EXPECT_EQ(w.notices, (Strings{"coins_spent", "coins_added"}));
}
