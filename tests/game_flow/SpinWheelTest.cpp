// The lucky wheel on the real level screen: its 24-hour rule read from "LastSpinTime" under
// every culture and clock, paid spins, the weighted pick, the turning disc with its ticks, and
// the prize granted and shown.
#include <gtest/gtest.h>

#include <cmath>

#include "app/GameplayScene.h"
#include "app/screens/WheelScreen.h"
#include "app/shop/CoinShopScreen.h"
#include "game/audio/Toast.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/GameplayToolManager.h"
#include "game/wheel/RewardWheel.h"
#include "game/wheel/SpinCooldown.h"
#include "game/wheel/SpinTimeText.h"
#include "game/wheel/SpinWheelTimer.h"
#include "game_flow/FlowWorld.h"
#include "host/device/Device.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Button.h"

using namespace tangle;
using tangle::testing::GameplayWorld;
namespace N = tangle::GameplayNames;
namespace W = tangle::WheelNames;

namespace {

constexpr int64_t Day = SpinCooldown::DurationSeconds;
// 2026-12-23 12:00:00 UTC.
constexpr int64_t Noon = 1798027200;

// The level screen with the wheel panel open on a clock the test sets.
struct WheelWorld : GameplayWorld {
    // The culture is set before Load so that the panel already has it when it reads the stored
    // spin time and writes new ones.
    explicit WheelWorld(const std::string& culture = "en-US") : GameplayWorld("quick_win") {
        host::Device::Of(engine).cultureName = culture;
    }
    // prizes: the wheel's segments instead of the shipped ones.
    void Open(int64_t nowUtc, std::vector<WheelSegment> prizes = {}) {
        // The clock value is in place before the level loads. Open works in a fixed order: load,
        // find the timer, hand in the clock, swap the segments, then press the button that opens
        // the panel. The tests read the label and the buttons right after it returns.
        now = nowUtc;
        Load();
        timer = engine.FindObjectOfType<SpinWheelTimer>(true);
        ASSERT_NE(timer, nullptr);
        // The lambda captures this and reads the member at each call, so a test moves the wall
        // clock just by assigning to now. It also ties the timer to this object's address, so a
        // WheelWorld must stay where it was built.
        timer->utcNow = [this] { return now; };
        // The segments are swapped before the panel opens, so the angle and the weights the tests
        // read afterwards come from the test's own list. An empty list keeps the shipped wheel.
        if (!prizes.empty()) timer->wheel->segments = std::move(prizes);
        ASSERT_TRUE(Click(N::SpinWheelButton));
        Frame(2);
        wheel = timer->wheel.get();
    }
    std::string Label() const { return timer->timerText->text; }
    // Both helpers look at both buttons, so a panel that shows the two together, or neither, makes
    // FreeOffered and PaidOffered false alike.
    bool FreeOffered() const { return Visible(W::FreeSpinButton) && !Visible(W::PaidSpinButton); }
    bool PaidOffered() const { return Visible(W::PaidSpinButton) && !Visible(W::FreeSpinButton); }
    // Half a second beyond the spin's own duration leaves frames for what follows the stop: the
    // payout, the prize panel and the buttons coming back.
    void SpinToTheEnd() { engine.RunFor(float(wheel->spinDuration) + 0.5f); }
    // The segment under the pointer, read from where the disc came to rest.
    const WheelSegment& Landed() const {
        // Adding 360 before fmod turns a slightly negative angle into a positive one. Rounding
        // then finds the nearest segment centre, and the modulo closes the circle: with four
        // segments of 90 degrees, 180 gives index 2, while 359.9 rounds to 4 and wraps to 0.
        float angle = std::fmod(wheel->DiscAngle() + 360.f, 360.f);
        int n = int(wheel->segments.size());
        int index = int(std::lround(angle / float(wheel->SegmentAngle()))) % n;
        return wheel->segments[size_t(index)];
    }
    int Items(const char* key) const {
        return ItemInventoryManager::Instance(engine)->GetItemCount(key);
    }

    // UTC seconds, the wall clock the timer sees. Engine time runs apart from it: RunFor does not
    // change this value.
    int64_t now = 0;
    SpinWheelTimer* timer = nullptr;
    RewardWheel* wheel = nullptr;
};

std::string Stored() {
    return host::PlayerPrefs::GetString(SpinWheelTimer::LAST_SPIN_TIME_KEY);
}

} // namespace

// Each case stores a text, opens the panel at a given time and checks the label, the offered
// button and the running flag together. Text that cannot be read under the device's culture counts
// as no spin and gives a free one, while a stored time in the future keeps the cooldown running.
TEST(SpinWheelTimer, CooldownIsReadFromTheStoredTimeUnderEveryCultureAndClock) {
    struct Case {
        const char* what;
        const char* culture;
        // Empty: no stored spin.
        std::string stored;
        int64_t now;
        bool free;
        const char* label;
    };
    // The label is the day minus the time since the spin: 3723 seconds after it, 86400 - 3723 =
    // 82677 seconds are left, which is 22:57:57. The countdown is capped at 23:59:59, which shows
    // in the very second of the spin and when the clock has moved back. In the ISO case 14:00 at
    // +02:00 is 12:00 UTC, so one second later 86399 seconds remain.
    const Case cases[] = {
        {"first launch", "en-US", "", Noon, true, "Ready to Spin!"},
        {"one second before the day is over", "en-US", FormatSpinTime(Noon, "en-US"),
         Noon + Day - 1, false, "00:00:01"},
        {"the day is over", "en-US", FormatSpinTime(Noon, "en-US"), Noon + Day, true,
         "Ready to Spin!"},
        {"long ago", "de-DE", FormatSpinTime(Noon - 40 * Day, "de-DE"), Noon, true,
         "Ready to Spin!"},
        {"just spun, 24-hour culture", "de-DE", FormatSpinTime(Noon, "de-DE"), Noon + 3723, false,
         "22:57:57"},
        {"written under en-US, read under de-DE", "de-DE", FormatSpinTime(Noon, "en-US"), Noon + 60,
         true, "Ready to Spin!"},
        {"written under en-GB, read under en-US", "en-US", "23/12/2026 12:00:00", Noon + 60, true,
         "Ready to Spin!"},
        {"not a date", "en-US", "yesterday-ish", Noon, true, "Ready to Spin!"},
        {"ISO with an offset, any culture", "ja-JP", "2026-12-23T14:00:00+02:00", Noon + 1, false,
         "23:59:59"},
        {"clock moved back five days", "en-US", FormatSpinTime(Noon, "en-US"), Noon - 5 * Day,
         false, "23:59:59"},
        {"clock moved back one hour", "en-US", FormatSpinTime(Noon, "en-US"), Noon - 3600, false,
         "23:59:59"},
        {"the second of the spin", "en-US", FormatSpinTime(Noon, "en-US"), Noon, false, "23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WheelWorld w(c.culture);
        // For a first launch the key is left unwritten, not set to an empty text. Otherwise the
        // text has to be stored before Open, because the panel is judged as it first appears.
        if (!c.stored.empty())
            host::PlayerPrefs::SetString(SpinWheelTimer::LAST_SPIN_TIME_KEY, c.stored);
        w.Open(c.now);
        EXPECT_EQ(w.Label(), c.label);
        EXPECT_EQ(w.FreeOffered(), c.free);
        EXPECT_EQ(w.PaidOffered(), !c.free);
        EXPECT_EQ(w.timer->isTimerRunning, !c.free);
    }
}

// Follows one free spin from the press to the next day's press. The pick is random here, so the
// expected prize is worked out from where the disc stopped and then compared with the text and the
// balances.
TEST(SpinWheelTimer, FreeSpinStoresItsTimeCountsDownAndPaysThePrizeUnderThePointer) {
    WheelWorld w;
    w.Open(Noon);
    ASSERT_TRUE(w.FreeOffered());
    const int coinsBefore = w.Coins();
    const int shuffleBefore = w.Items(GameplayToolConfig::ItemShuffleKey);
    const int collectBefore = w.Items(GameplayToolConfig::ItemForceCollectKey);
    // Cleared so that the list checked below holds just what the press itself marks as dirty.
    w.facade.Clear();
    ASSERT_TRUE(w.Click(W::FreeSpinButton));
    // The time is stored at the press, before the disc has stopped, and the panel turns to the
    // paid offer at the same moment. Leaving in the middle of a spin therefore cannot bring the
    // free one back.
    EXPECT_EQ(Stored(), "12/23/2026 12:00:00 PM");
    EXPECT_EQ(w.facade.Dirty(), std::vector<std::string>{"spin_started"});
    EXPECT_TRUE(w.PaidOffered());
    EXPECT_EQ(w.Label(), "23:59:59");
    EXPECT_TRUE(w.wheel->IsSpinning());
    EXPECT_FALSE(w.timer->spinCoinLessBtn->interactable) << "buttons rest during the spin";
    EXPECT_FALSE(w.timer->exitBtn->interactable);
    // The wall clock and the engine are advanced separately: now says what time it is, and a
    // little over a second of frames lets the panel refresh its label. One second after the spin
    // 86399 seconds are left, so the label is the same as the capped one before.
    w.now += 1;
    w.engine.RunFor(1.05f);
    EXPECT_EQ(w.Label(), "23:59:59");

    // Drops the sounds of the first 1.05 seconds, so the tick count below covers the rest of the
    // spin and not its start.
    w.audio().ClearPlays();
    w.SpinToTheEnd();
    ASSERT_FALSE(w.wheel->IsSpinning());
    EXPECT_TRUE(w.timer->spinCoinLessBtn->interactable);
    EXPECT_TRUE(w.timer->exitBtn->interactable);
    EXPECT_EQ(w.audio().CountPlays("Reward"), 1u);
    // Sixteen full turns and the way to the prize: a tick per segment passed, at most one a
    // frame (at full speed the disc passes more than a segment in a frame).
    size_t ticks = w.audio().CountPlays("Tick");
    // The lower bound is half of the sixteen turns, which leaves room for the ticks cleared above
    // and for frames in which several segments pass but one tick plays. The upper bound is sixteen
    // turns plus at most one more to reach the prize.
    EXPECT_GE(ticks, size_t(8 * w.wheel->segments.size()));
    EXPECT_LE(ticks, size_t(17 * w.wheel->segments.size()));

    const WheelSegment& prize = w.Landed();
    EXPECT_TRUE(w.Visible(W::PrizePanel));
    EXPECT_EQ(w.timer->winText->text, SpinWheelTimer::GetRewardText(prize));
    const bool coins = prize.RewardType == WheelRewardType::Coins;
    const bool shuffle = prize.RewardType == WheelRewardType::ShuffleItem;
    // One of the three balances must grow and the other two must stay as they were. Coins grow by
    // Amount, while items grow by GrantedItemCount, which is not the raw ItemCount when that is
    // below one.
    EXPECT_EQ(w.Coins(), coinsBefore + (coins ? prize.Amount : 0));
    EXPECT_EQ(w.Items(GameplayToolConfig::ItemShuffleKey),
              shuffleBefore + (shuffle ? prize.GrantedItemCount() : 0));
    EXPECT_EQ(w.Items(GameplayToolConfig::ItemForceCollectKey),
              collectBefore + (!coins && !shuffle ? prize.GrantedItemCount() : 0));

    // The button under the prize does not read as another tool's name ("Collect x1" above
    // "Collect").
    host::GameObject* close = host::GameObject::Find(W::PrizeCloseButton);
    ASSERT_NE(close, nullptr);
    const std::string buttonText = close->GetComponentInChildren<host::ui::Text>()->text;
    EXPECT_EQ(w.timer->winText->text.find(buttonText), std::string::npos) << buttonText;
    EXPECT_NE(buttonText, GameplayToolConfig::ForceCollectName);

    // Still open when the day ends: the next press is free and stores a new time.
    ASSERT_TRUE(w.Click(W::PrizeCloseButton));
    EXPECT_FALSE(w.Visible(W::PrizePanel));
    // Exactly one day after the stored time, the first second at which a spin is free again. The
    // panel stays open, so this also shows that it changes its offer without being reopened.
    w.now = Noon + Day;
    w.engine.RunFor(1.05f);
    EXPECT_TRUE(w.FreeOffered());
    EXPECT_EQ(w.Label(), "Ready to Spin!");
    ASSERT_TRUE(w.Click(W::FreeSpinButton));
    EXPECT_EQ(Stored(), "12/24/2026 12:00:00 PM");
}

TEST(SpinWheelTimer, AnItemPrizeShowsOnTheToolButtonAtOnce) {
    WheelWorld w;
    WheelSegment shuffles;
    shuffles.RewardType = WheelRewardType::ShuffleItem;
    shuffles.ItemCount = 2;
    // Two equal segments make the random pick irrelevant: either one grants two shuffles.
    w.Open(Noon, {shuffles, shuffles});
    ASSERT_TRUE(w.Click(W::FreeSpinButton));
    w.SpinToTheEnd();
    EXPECT_EQ(w.Items(GameplayToolConfig::ItemShuffleKey), 2);
    ASSERT_TRUE(w.tools().shuffleCountText);
    // The count on the tool button must follow the inventory without a reload of the level.
    EXPECT_EQ(w.tools().shuffleCountText->text, "2");
    EXPECT_TRUE(w.tools().shuffleCountBadge->activeSelf());
}

// Open is not used here because it hands in a clock. The timer has to report the missing clock,
// and must neither spin nor store a time.
TEST(SpinWheelTimer, WithoutAClockThePanelOffersNoSpin) {
    WheelWorld w;
    w.Load();
    SpinWheelTimer* timer = w.engine.FindObjectOfType<SpinWheelTimer>(true);
    ASSERT_NE(timer, nullptr);
    timer->utcNow = nullptr;
    ASSERT_TRUE(w.Click(N::SpinWheelButton));
    w.Frame(2);
    EXPECT_TRUE(w.log.ContainsSubstring("SpinWheelTimer: no clock was handed in"));
    EXPECT_FALSE(timer->spinBtn->interactable);
    // Calls the handler directly, past the disabled button, to show that the method itself refuses
    // and does not rely on the button's state.
    timer->SpinWheelOnCLick();
    EXPECT_FALSE(timer->wheel->IsSpinning());
    EXPECT_FALSE(host::PlayerPrefs::HasKey(SpinWheelTimer::LAST_SPIN_TIME_KEY));
}

TEST(SpinWheelTimer, PaidSpinsDuringTheCooldown) {
    struct Case {
        const char* what;
        int coins;
        bool spins;
    };
    const Case cases[] = {
        {"one coin short", WheelSpinCost - 1, false},
        {"exactly the cost", WheelSpinCost, true},
        {"plenty", 5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WheelWorld w;
        // A spin one hour ago leaves 23 hours of cooldown, so the panel opens with the paid
        // button. The coins are stored before Open too, since the level reads its balance from
        // there.
        const std::string spun = FormatSpinTime(Noon - 3600, "en-US");
        host::PlayerPrefs::SetString(SpinWheelTimer::LAST_SPIN_TIME_KEY, spun);
        host::PlayerPrefs::SetInt(CoinsManager::CoinsKey, c.coins);
        w.Open(Noon);
        ASSERT_TRUE(w.PaidOffered());
        ASSERT_TRUE(w.Click(W::PaidSpinButton));
        EXPECT_EQ(w.wheel->IsSpinning(), c.spins);
        EXPECT_EQ(w.Coins(), c.spins ? c.coins - WheelSpinCost : c.coins);
        EXPECT_EQ(w.LastToast(), c.spins ? "" : "Not Enough Coins");
        EXPECT_EQ(CoinShopScreen::IsOpen(), !c.spins) << "a refusal offers the way to coins";
        // The shop is closed through a static call before the next case starts, so that IsOpen
        // there answers for that case alone.
        CoinShopScreen::CloseView();
        // The time is run for the refused case as well: no prize panel may appear later if no spin
        // was paid for.
        w.SpinToTheEnd();
        EXPECT_EQ(w.Visible(W::PrizePanel), c.spins);
        EXPECT_EQ(Stored(), spun) << "a paid spin leaves the free spin's time alone";
        EXPECT_TRUE(w.PaidOffered());
    }
}

TEST(RewardWheel, PicksByWeightSkipsZeroChancesAndRestsOnThePick) {
    // The reward type keeps its default, which the checks below take to be coins: the text is "+ "
    // and the amount, and the balance grows by that amount. The amounts 1 to 4 tell the segments
    // apart.
    auto segment = [](float chance, int amount) {
        WheelSegment s;
        s.Chance = chance;
        s.Amount = amount;
        return s;
    };
    // Weights 10, 0, 30, 60 → cumulative 10, 10, 40, 100.
    WheelWorld w;
    w.Open(Noon, {segment(10, 1), segment(0, 2), segment(30, 3), segment(60, 4)});
    RewardWheel& wheel = *w.wheel;
    EXPECT_EQ(wheel.SegmentAngle(), 90);
    EXPECT_DOUBLE_EQ(wheel.TotalWeight(), 100);
    struct Draw {
        double u;
        int index;
    };
    // The draw times 100 is compared with the running totals, and a value equal to a total still
    // belongs to that segment. So 0.1 gives 10 and picks index 0, 0.1001 gives 10.01 and passes
    // index 1, whose total is also 10, to reach index 2, and 0.41 gives 41 and picks index 3.
    for (Draw d : {Draw{0.0, 0}, Draw{0.05, 0}, Draw{0.1, 0}, Draw{0.1001, 2}, Draw{0.4, 2},
                   Draw{0.41, 3}, Draw{0.999, 3}})
        EXPECT_EQ(wheel.Pick(d.u), d.index) << "u=" << d.u;

    // Every spin rests with its segment under the pointer and pays that segment.
    for (int spin = 0; spin < 6; ++spin) {
        SCOPED_TRACE(spin);
        int before = w.Coins();
        // Fixed seeds, different for each round, vary the picks and still let a failing round be
        // repeated.
        wheel.Seed(uint64_t(spin) * 7919);
        w.now += Day; // a free spin each time
        w.engine.RunFor(1.05f);
        ASSERT_TRUE(w.Click(W::FreeSpinButton));
        w.SpinToTheEnd();
        const WheelSegment& landed = w.Landed();
        EXPECT_NE(landed.Amount, 2) << "a zero-chance segment never wins";
        EXPECT_EQ(w.timer->winText->text, "+ " + std::to_string(landed.Amount));
        EXPECT_EQ(w.Coins(), before + landed.Amount);
        w.Click(W::PrizeCloseButton);
    }
}

// Uses a bare engine with a disc and a wheel, without the level screen, so the recorded plays come
// from the wheel alone.
TEST(RewardWheel, TicksPlayAtTheWheelsVolumeAndPitch) {
    host::Engine engine;
    host::GameObject* disc = host::GameObject::Create("Disc");
    auto* wheel = host::GameObject::Create("Wheel")->AddComponent<RewardWheel>();
    wheel->disc = disc;
    wheel->segments.resize(6);
    wheel->tickClip = host::AudioClip{"Tick", 0.05f, ""};
    wheel->volume = 0.25f;
    wheel->pitch = 1.5f;
    engine.Step(0.02f);
    wheel->Spin();
    engine.RunFor(float(wheel->spinDuration) + 0.5f, 0.02f);
    const auto& plays = host::AudioSystem::Of(engine).Plays();
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(plays.empty());
    for (const auto& play : plays) {
        EXPECT_EQ(play.clip, "Tick");
        EXPECT_FLOAT_EQ(play.volume, 0.25f);
        EXPECT_FLOAT_EQ(play.pitch, 1.5f);
    }
}

TEST(RewardWheel, LabelSizesShrinkWithTheSegmentCountAndAllZeroChancesAreReported) {
    RewardWheel wheel;
    EXPECT_EQ(wheel.LabelSize(2).x, 144);
    EXPECT_EQ(wheel.LabelSize(2).y, 213);
    EXPECT_EQ(wheel.LabelSize(12).x, 81);
    EXPECT_EQ(wheel.LabelSize(12).y, 146);
    // The size falls in a straight line from 2 segments to 12. Seven is halfway, so the width is
    // 81 plus half of the 63 between 144 and 81, which is 112.5.
    EXPECT_FLOAT_EQ(wheel.LabelSize(7).x, 81 + 63 * 0.5f);
    EXPECT_EQ(wheel.LabelSize(20).x, 81) << "clamped";

    WheelSegment none;
    none.Chance = 0;
    WheelWorld w;
    w.Open(Noon, {none, none, none});
    EXPECT_TRUE(w.log.Contains("You can't set all pieces chance to zero"));
    EXPECT_EQ(w.wheel->SegmentAngle(), 120);
}

// The count in an item's text never goes below one, so 0 and -2 both read "x1". Coins use the
// amount and ignore the count.
TEST(SpinWheelTimer, PrizeTextsAndItemCountsBelowOne) {
    struct Case {
        WheelRewardType type;
        int amount, count;
        const char* text;
    };
    const Case cases[] = {
        {WheelRewardType::Coins, 250, 1, "+ 250"},
        {WheelRewardType::ShuffleItem, 0, 0, "Shuffle x1"},
        {WheelRewardType::ShuffleItem, 0, 3, "Shuffle x3"},
        {WheelRewardType::ForceCollectItem, 0, -2, "Collect x1"},
    };
    for (const Case& c : cases) {
        WheelSegment s;
        s.RewardType = c.type;
        s.Amount = c.amount;
        s.ItemCount = c.count;
        EXPECT_EQ(SpinWheelTimer::GetRewardText(s), c.text);
    }
}

TEST(SpinTimeText, RoundTripsUnderEachCultureAndRefusesOtherCulturesText) {
    const char* cultures[] = {"en-US", "en-GB", "de-DE", "fr-FR", "ja-JP", "zh-CN",
                              "ru-RU", "nl-NL", "es-ES", "xx-YY", ""};
    // Midnight, noon, one second before midnight, a leap day, a date far ahead.
    const int64_t times[] = {Noon - 12 * 3600, Noon, Noon + 12 * 3600 - 1, 1709208000, 4102444799};
    for (const char* culture : cultures)
        for (int64_t t : times) {
            std::string text = FormatSpinTime(t, culture);
            EXPECT_EQ(ParseSpinTime(text, culture), t) << culture << " " << text;
        }
    EXPECT_EQ(FormatSpinTime(Noon - 12 * 3600, "en-US"), "12/23/2026 12:00:00 AM");
    EXPECT_EQ(FormatSpinTime(Noon + 3723, "de-DE"), "23.12.2026 13:02:03");
    EXPECT_EQ(FormatSpinTime(Noon, "ja-JP"), "2026/12/23 12:00:00");

    struct Foreign {
        std::string text;
        const char* culture;
    };
    // Refusals come from the wrong separator or field order, from values out of range and from
    // text left over after a full date. The en-GB text starts with 23, which cannot be a month
    // when en-US reads it month first.
    for (const Foreign& f :
         {Foreign{FormatSpinTime(Noon, "en-US"), "de-DE"},
          Foreign{FormatSpinTime(Noon, "de-DE"), "en-US"},
          Foreign{FormatSpinTime(Noon, "en-GB"), "en-US"},
          Foreign{FormatSpinTime(Noon, "ja-JP"), "fr-FR"},
          Foreign{"2/30/2026 10:00:00 AM", "en-US"}, Foreign{"12/23/2026 13:00:00 PM", "en-US"},
          Foreign{"12/23/2026 25:00:00", "en-US"}, Foreign{"", "en-US"},
          Foreign{std::string(200, '1'), "en-US"},
          Foreign{"12/23/2026 12:00:00 PM trailing", "en-US"}})
        EXPECT_FALSE(ParseSpinTime(f.text, f.culture).has_value()) << f.culture << " " << f.text;
    // ISO text with a zone is read the same way under different cultures, and its offset is taken
    // off: 07:00 at -05:00 is 12:00 UTC.
    EXPECT_EQ(ParseSpinTime("2026-12-23T12:00:00Z", "de-DE"), Noon);
    EXPECT_EQ(ParseSpinTime("2026-12-23T07:00:00-05:00", "en-US"), Noon);
    EXPECT_EQ(ParseSpinTime("12/23/2026 12:00", "en-US"), Noon) << "seconds may be left out";
    EXPECT_EQ(ParseSpinTime("12/23/2026 12:00:00", "en-US"), Noon) << "a 24-hour time reads too";
}
