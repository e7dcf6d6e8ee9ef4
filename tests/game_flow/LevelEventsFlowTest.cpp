// The level flow's events on the real level screen, as they land in the device's queue: what
// each way through a level records, with its level, moves, tools and seconds; and nothing at
// all before the terms were accepted or with the "Analytics" switch off.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/GameplayScene.h"
#include "bus/analytics/Analytics.h"
#include "bus/analytics/LevelEventQueue.h"
#include "bus/config/JwtSession.h"
#include "bus/config/LoginLegalConsentStore.h"
#include "game/flow/GameManager.h"
#include "game_flow/FlowWorld.h"
#include "host/device/Device.h"
#include "host/store/Prefs.h"

using namespace tangle;
using tangle::testing::Fixture;
using tangle::testing::GameplayWorld;

namespace N = tangle::GameplayNames;

namespace {

// The part of a queued event that a test can predict. The id, time and seconds are left out
// because they differ from run to run, and the defaulted comparison lets whole lists be checked
// with one EXPECT_EQ.
struct Seen {
    std::string type;
    int64_t level, moves, tools;
    bool operator==(const Seen&) const = default;
};

// GoogleTest prints a failed comparison through this, for example "win@0 moves=2 tools=0". It has
// to stand in the same namespace as Seen to be found.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.type << "@" << s.level << " moves=" << s.moves << " tools=" << s.tools;
}

// Builds a new queue over the device's store, so it sees what was stored and not what some live
// object remembers. Taking events must leave them in the store: the first test reads the queue
// twice and expects the same events.
std::vector<Bus::LevelEventData> Queued() {
    return Bus::LevelEventQueue(host::PlayerPrefs::Store()).Take(1000).request.events;
}

std::vector<Seen> QueuedSeen() {
    std::vector<Seen> seen;
    for (const auto& e : Queued())
        seen.push_back({e.type, e.level, e.moves, e.tools_used});
    return seen;
}

// An account signed in on the device that accepted the terms.
void AcceptTerms() {
    // Both keys are needed before anything is recorded; the last test leaves out or deletes them
    // and expects an empty queue.
    host::PlayerPrefs::SetString(Bus::LoginLegalConsentStore::AcceptedPolicySetIdKey, "set-1");
    host::PlayerPrefs::SetString(Bus::JwtSession::UserIdKey, "p_1");
}

// A failed ASSERT here returns from this helper only, so the calling test goes on; the coordinates
// in the message tell which tap was refused.
void TapAndSettle(GameplayWorld& w, int x, int y) {
    ASSERT_TRUE(w.Tap(x, y)) << x << "," << y;
    w.Settle();
}

} // namespace

TEST(LevelEventsFlow, EachWayThroughALevelRecordsItsEvents) {
    struct Case {
        const char* what;
        std::vector<std::string> fixtures;
        int coins;
        std::function<void(GameplayWorld&)> play;
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        {"a win",
         {"quick_win"},
         100,
         [](GameplayWorld& w) {
             // These two taps clear the fixture, hence two moves in the "win" event.
             TapAndSettle(w, 0, 1);
             TapAndSettle(w, 1, 1);
         },
         {{"start", 0, 0, 0}, {"win", 0, 2, 0}}},
        {"a loss, then the level over",
         {"quick_loss"},
         100,
         [](GameplayWorld& w) {
             // The fourth tap loses the level. The "retry" that follows repeats the four moves, as
             // it reports the attempt being left and not the new one.
             for (int x = 0; x < 4; ++x)
                 TapAndSettle(w, x, 0);
             ASSERT_TRUE(w.Click(N::RetryButton));
             w.WaitForNewScreen();
         },
         {{"start", 0, 0, 0}, {"fail", 0, 4, 0}, {"retry", 0, 4, 0}}},
        {"a loss revived",
         {"revive_frees"},
         1000,
         [](GameplayWorld& w) {
             for (int x = 0; x < 4; ++x)
                 TapAndSettle(w, x, 0);
             ASSERT_TRUE(w.Click(N::ReviveButton));
             w.Settle();
         },
         {{"start", 0, 0, 0}, {"fail", 0, 4, 0}, {"revive", 0, 4, 0}}},
        {"a skip during play",
         {"quick_loss", "quick_win"},
         1500,
         [](GameplayWorld& w) {
             // One tap first, so that the skip has a move to report. The second fixture is the
             // level to skip to, yet the event must name level 0, the one that was left.
             TapAndSettle(w, 0, 0);
             w.flow().SkipLevel();
         },
         {{"start", 0, 0, 0}, {"skip", 0, 1, 0}}},
        {"a shuffle, then the level started over",
         {"quick_win"},
         1000,
         [](GameplayWorld& w) {
             // A shuffle counts as a tool and not as a move, so the "retry" after it carries 0
             // moves and 1 tool. The one shuffle owned is set in the loop below.
             ASSERT_TRUE(w.Click(N::ShuffleButton));
             w.Settle();
             ASSERT_TRUE(w.Click(N::ReloadButton));
             w.WaitForNewScreen();
         },
         {{"start", 0, 0, 0}, {"retry", 0, 0, 1}}},
        {"the game closed during play",
         {"quick_loss"},
         100,
         [](GameplayWorld& w) {
             TapAndSettle(w, 0, 0);
             // The quit comes from the device, without any button of the screen, and must still
             // put its event in the queue.
             host::Device::Of(w.engine).SendQuit();
         },
         {{"start", 0, 0, 0}, {"quit", 0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<tangle::LevelFile> levels;
        for (const auto& name : c.fixtures)
            levels.push_back(Fixture(name));
        GameplayWorld w(levels);
        host::PlayerPrefs::SetInt("CoinsAmount", c.coins);
        host::PlayerPrefs::SetInt("ItemShuffleCount", 1);
        // Has to come before Begin, since the "start" event that every case expects is recorded
        // once play begins.
        AcceptTerms();
        w.Begin();
        c.play(w);
        // After a retry the new screen waits on its start panel, so no second "start" is expected.
        EXPECT_EQ(QueuedSeen(), c.expected);
        // The set merges equal ids: three events of which two shared an id would give 2 here, not
        // 3.
        std::set<std::string> ids;
        for (const auto& e : Queued())
            ids.insert(e.id);
        EXPECT_EQ(ids.size(), c.expected.size()) << "every event has an id of its own";
    }
}

TEST(LevelEventsFlow, SecondsAreThoseOfTheAttemptOnTheGameClock) {
    GameplayWorld w("quick_win");
    AcceptTerms();
    // Load without Begin stops at the start panel, so the time spent there can be told from the
    // time played.
    w.Load();
    w.engine.RunFor(5); // on the start panel: not played yet
    ASSERT_TRUE(w.Click(N::StartButton));
    w.engine.RunFor(12);
    TapAndSettle(w, 0, 1);
    // Read ahead of the winning tap; the five seconds added to the upper bound leave room for that
    // tap to settle.
    const double before = w.engine.Time().unscaledTime;
    TapAndSettle(w, 1, 1);
    auto events = Queued();
    // Must be an ASSERT, as the lines below index both events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].seconds, 0);
    EXPECT_GE(events[1].seconds, 12);
    EXPECT_LE(events[1].seconds, int64_t(before) + 5) << "counted from the start button";
    EXPECT_GT(events[1].time, 1577836800) << "the device's UTC time";
}

TEST(LevelEventsFlow, NothingIsRecordedBeforeTheTermsWithAnalyticsOffOrWithNoAccount) {
    // The last two cases accept the terms first and then take one thing away, so that thing alone
    // explains the empty queue.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"terms not accepted", [] {}},
        {"analytics off",
         [] {
             AcceptTerms();
             Bus::Analytics::SetSwitch(false);
         }},
        {"signed out",
         [] {
             AcceptTerms();
             host::PlayerPrefs::DeleteKey(Bus::JwtSession::UserIdKey);
         }},
    };
    for (const auto& [what, setUp] : cases) {
        SCOPED_TRACE(what);
        GameplayWorld w("quick_win");
        // Runs between building the world and Begin, so that the "start" event is covered too.
        setUp();
        w.Begin();
        TapAndSettle(w, 0, 1);
        TapAndSettle(w, 1, 1);
        EXPECT_TRUE(Queued().empty());
        EXPECT_TRUE(Bus::LevelEventQueue(host::PlayerPrefs::Store()).Empty());
    }
}
