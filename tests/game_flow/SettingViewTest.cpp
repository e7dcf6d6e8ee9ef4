// The settings panel on the real level screen: opened by its button, one at a time; the sound
// switch (track, knob or music icon) turns music and effects off and on at once and stores the
// choice; sign-out goes through the online layer's account reset once, closes on success and
// says why on failure; the analytics switch lets level events be sent or not, drops the
// waiting ones when turned off, and opens as it was left.
#include <gtest/gtest.h>

#include "bus/analytics/Analytics.h"
#include "bus/analytics/LevelEventQueue.h"

#include "app/GameplayScene.h"
#include "app/screens/SettingView.h"
#include "game/audio/AudioManager.h"
#include "game_flow/FlowWorld.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"

using namespace tangle;
using tangle::testing::GameplayWorld;
using tangle::testing::RecordingFlow;
namespace N = tangle::GameplayNames;

namespace {

// An account reset that answers a frame later with a chosen outcome, and counts its runs.
class ResetFlow : public RecordingFlow {
  public:
    using RecordingFlow::RecordingFlow;
    // The wait of one frame keeps the sign-out under way for a while, so a test can press buttons
    // in the middle of it. The run is counted before the wait, so a second run would be counted
    // even if its answer never came.
    host::Task AccountResetRoutine(Bus::AccountResetCallback callback) override {
        ++resets;
        co_await host::Wait::NextFrame();
        callback(succeed, message);
    }
    int resets = 0;
    // The outcome is read when the answer is given, so a test sets it and `message` before it
    // confirms the sign-out.
    bool succeed = true;
    std::string message;
};

// A level screen on its start panel with the settings opened over it by the real button. The
// constructor uses EXPECT because GoogleTest's ASSERT macros return from the function, which a
// constructor does not allow.
struct SettingsWorld : GameplayWorld {
    SettingsWorld() : GameplayWorld("quick_win") {
        Load();
        EXPECT_TRUE(Click(N::SettingsButton));
        Frame();
        view = SettingView::Instance();
        EXPECT_NE(view, nullptr);
    }
    // Looks through the view's own buttons, inactive ones included, and clicks the first with that
    // name. The result is false when no button has the name and also when the button refuses the
    // click, so tests use it to show that a control is at rest.
    bool Press(const char* name) {
        host::GameObject* object = view->gameObject();
        for (auto* button : object->GetComponentsInChildren<host::ui::Button>(true))
            if (button->gameObject()->name() == name) return button->Click();
        return false;
    }
    bool SoundOn() const { return AudioManager::Instance(engine)->IsAudioEnabled(); }

    // Belongs to the first opening only; tests that close the panel and open it again ask
    // SettingView::Instance() for the new one.
    SettingView* view = nullptr;
};

// Compares each channel with a small tolerance, since colours are floats and exact equality could
// fail on rounding.
bool SameColor(host::Color a, host::Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f &&
           std::abs(a.b - b.b) < 1e-4f && std::abs(a.a - b.a) < 1e-4f;
}

} // namespace

TEST(SettingView, OpensFromTheLevelScreenOnceAndCloses) {
    SettingsWorld w;
    EXPECT_TRUE(SettingView::IsOpen());
    // The panel is still open here, so this click asks for a second one.
    ASSERT_TRUE(w.Click(N::SettingsButton));
    w.Frame();
    EXPECT_EQ(SettingView::Instance(), w.view) << "a second open keeps the one view";
    EXPECT_EQ(w.engine.FindObjectsOfType<SettingView>().size(), 1u);
    ASSERT_TRUE(w.Press("CloseBtn"));
    w.Frame();
    EXPECT_FALSE(SettingView::IsOpen());
    EXPECT_TRUE(w.engine.FindObjectsOfType<SettingView>().empty());
}

TEST(SettingView, EachPartOfTheSwitchTogglesTheSoundAtOnceAndTheChoiceIsStored) {
    SettingsWorld w;
    ASSERT_TRUE(w.SoundOn());
    // Both positions are taken while the sound is on; the off position is worked out from them
    // below.
    const host::Vec2 on = w.view->switchKnobRect->anchoredPosition();
    const host::Vec2 track = w.view->switchTrackRect->anchoredPosition();
    struct Step {
        const char* part;
        bool soundAfter;
    };
    // Each step starts from the state the one before it left: off, on, off, on. The icon comes
    // twice, so that it is tried in both directions.
    for (Step s : {Step{"Switch", false}, Step{"Switch_Ellipse", true}, Step{"music_icon", false},
                   Step{"music_icon", true}}) {
        SCOPED_TRACE(s.part);
        // Forgets earlier sounds, so the count below covers this press alone.
        w.audio().ClearPlays();
        ASSERT_TRUE(w.Press(s.part));
        EXPECT_EQ(w.SoundOn(), s.soundAfter);
        // The default of 1 means that a missing key reads as on, so the steps that switch off pass
        // only if a 0 was really stored.
        EXPECT_EQ(host::PlayerPrefs::GetInt(AudioManager::AudioEnabledKey, 1),
                  s.soundAfter ? 1 : 0);
        EXPECT_EQ(host::AudioListener::IsPaused(), !s.soundAfter) << "applied at once";
        EXPECT_EQ(w.audio().CountPlays("Click"), 1u) << "the click is heard either way";
        host::Vec2 knob = w.view->switchKnobRect->anchoredPosition();
        if (s.soundAfter) {
            EXPECT_EQ(knob.x, on.x);
            EXPECT_TRUE(SameColor(w.view->switchTrackImage->color, w.view->switchTrackOnColor));
        } else {
            // The off position lies as far from the track's centre as the on position, on the
            // other side: with the track at 10 and the knob at 30 when on, off is 2 * 10 - 30 =
            // -10.
            EXPECT_FLOAT_EQ(knob.x, 2 * track.x - on.x) << "mirrored across the track";
            EXPECT_TRUE(SameColor(w.view->switchTrackImage->color, {0.46f, 0.5f, 0.57f, 1}));
            EXPECT_TRUE(SameColor(w.view->musicText->color, {0.72f, 0.72f, 0.72f, 0.9f}));
        }
    }
    // Press searches by exact name, so this fails if the label ever becomes a button that takes
    // clicks.
    EXPECT_FALSE(w.Press("music_text")) << "the label is not a switch";
}

TEST(SettingView, OpensInTheOffLookWhenSoundWasSwitchedOffBefore) {
    SettingsWorld w;
    // Switches the sound off and closes the panel, so the look checked below comes from the stored
    // choice and not from a press on the new view.
    ASSERT_TRUE(w.Press("Switch"));
    ASSERT_TRUE(w.Press("CloseBtn"));
    w.Frame();
    ASSERT_TRUE(w.Click(N::SettingsButton));
    w.Frame();
    SettingView* view = SettingView::Instance();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(SameColor(view->switchTrackImage->color, {0.46f, 0.5f, 0.57f, 1}));
    EXPECT_LT(view->switchKnobRect->anchoredPosition().x,
              view->switchTrackRect->anchoredPosition().x);
}

TEST(SettingView, TheAnalyticsSwitchStopsLevelEventsDropsTheWaitingOnesAndIsKept) {
    SettingsWorld w;
    // Works on the same store as the game, so an event pushed here is one the switch can drop, and
    // the drop can be seen from here.
    Bus::LevelEventQueue queue(host::PlayerPrefs::Store());
    Bus::LevelEventData waiting;
    waiting.id = "e-1";
    queue.Push(waiting);
    auto* knob = host::ui::RectTransform::Of(
        w.view->gameObject()->transform()->FindDescendant("AnalyticsSwitch_Ellipse")->gameObject());
    // Taken while the switch is on, as the next line confirms; every later position is compared
    // with it.
    const host::Vec2 onPosition = knob->anchoredPosition();
    ASSERT_TRUE(Bus::Analytics::SwitchOn());
    // Three presses from on give off, on, off. The number must stay odd, because the checks after
    // the loop expect the switch to end up off.
    for (const char* part : {"AnalyticsSwitch", "AnalyticsSwitch_Ellipse", "analytics_icon"}) {
        SCOPED_TRACE(part);
        const bool wasOn = Bus::Analytics::SwitchOn();
        ASSERT_TRUE(w.Press(part));
        EXPECT_EQ(Bus::Analytics::SwitchOn(), !wasOn);
        EXPECT_EQ(host::PlayerPrefs::GetInt(Bus::Analytics::EnabledKey, 1), wasOn ? 0 : 1);
        // Both sides are truth values: the knob is at its on position exactly when the press
        // turned the switch on.
        EXPECT_EQ(knob->anchoredPosition().x == onPosition.x, !wasOn) << "the knob shows it";
        EXPECT_TRUE(w.SoundOn()) << "the sound switch is another";
    }
    EXPECT_FALSE(Bus::Analytics::SwitchOn());
    // Nothing was pushed after the first event, so turning the switch on again in between must not
    // have brought it back.
    EXPECT_TRUE(queue.Empty()) << "off dropped the event that was waiting";

    // Closing and opening again builds the look from the stored choice, so the knob has to be
    // looked up in the new view.
    SettingView::CloseView();
    w.Frame();
    ASSERT_TRUE(w.Click(N::SettingsButton));
    w.Frame();
    auto* reopened = host::ui::RectTransform::Of(SettingView::Instance()
                                                     ->gameObject()
                                                     ->transform()
                                                     ->FindDescendant("AnalyticsSwitch_Ellipse")
                                                     ->gameObject());
    EXPECT_LT(reopened->anchoredPosition().x, onPosition.x) << "opens in the off look";
}

TEST(SettingView, SignOutRunsOnceClosesOnSuccessAndSaysWhyOnFailure) {
    struct Case {
        const char* what;
        bool succeed;
        std::string message;
        const char* shown; // nullptr: the view closes
    };
    // An empty message on failure tests the fallback: the view then shows its own "Sign out
    // failed." instead of an empty toast.
    const Case cases[] = {
        {"success", true, "", nullptr},
        {"failure with a reason", false, "Authentication is busy. Please try again.",
         "Authentication is busy. Please try again."},
        {"failure without one", false, "", "Sign out failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsWorld w;
        auto* runner =
            host::GameObject::Create("ResetRunner")->AddComponent<tangle::testing::FlowRunner>();
        ResetFlow flow(*runner);
        flow.succeed = c.succeed;
        flow.message = c.message;
        // Takes the place of the flow that the world registered, so the reset runs through the one
        // that counts.
        Bus::GoogleSdkRuntime::Register(&flow);
        EXPECT_TRUE(w.Press("ClaimBtn"));
        // Several frames pass with the question open, enough for a reset started too early to show
        // up in the count.
        w.Frame(3);
        EXPECT_TRUE(w.view->IsAskingToSignOut());
        EXPECT_EQ(flow.resets, 0) << "asked first";
        EXPECT_TRUE(w.Press("ConfirmSignOutBtn"));
        // Pressed in the same frame as the first confirmation, before the reset has answered.
        // Without the rest a double tap could start a second reset.
        EXPECT_FALSE(w.Press("ConfirmSignOutBtn")) << "buttons rest while signing out";
        EXPECT_FALSE(w.Press("Switch"));
        // The reset answers one frame after it starts, so three frames leave time for the answer
        // and for the view to close or show its toast.
        w.Frame(3);
        EXPECT_EQ(flow.resets, 1);
        EXPECT_EQ(SettingView::IsOpen(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(w.LastToast(), c.shown);
            // After a failure the view stays, so its buttons must take clicks again or the player
            // could neither retry nor close it.
            EXPECT_TRUE(w.view->logoutButton->interactable);
            EXPECT_TRUE(w.view->closeButton->interactable);
        }
        // The facade holds a plain pointer to a flow on the stack. It must be unregistered before
        // the flow goes out of scope, because the world's own clean-up, which runs later, asks the
        // facade for its registered flow.
        Bus::GoogleSdkRuntime::Unregister(&flow);
    }
}

TEST(SettingView, SignOutAsksFirstAndCancelKeepsThePlayerSignedIn) {
    SettingsWorld w;
    auto* runner =
        host::GameObject::Create("ResetRunner")->AddComponent<tangle::testing::FlowRunner>();
    ResetFlow flow(*runner);
    Bus::GoogleSdkRuntime::Register(&flow);
    EXPECT_FALSE(w.view->IsAskingToSignOut());
    ASSERT_TRUE(w.Press("ClaimBtn"));
    EXPECT_TRUE(w.view->IsAskingToSignOut());
    // Cancel must take back the question only: the frames after it would let a reset begin, and
    // the count has to stay at 0 with the view still open.
    ASSERT_TRUE(w.Press("CancelSignOutBtn"));
    w.Frame(3);
    EXPECT_FALSE(w.view->IsAskingToSignOut());
    EXPECT_EQ(flow.resets, 0);
    EXPECT_TRUE(SettingView::IsOpen());
    Bus::GoogleSdkRuntime::Unregister(&flow);
}

TEST(SettingView, OfflineItOffersToReconnectBesideSignOut) {
    SettingsWorld w;
    host::GameObject* reconnect = w.view->reconnectButton->gameObject();
    EXPECT_FALSE(reconnect->activeSelf()) << "online: nothing to reconnect";
    // Measured while online, when the sign-out button has the row to itself.
    const float fullWidth =
        host::ui::RectTransform::Of(w.view->logoutButton->gameObject())->sizeDelta().x;
    // The view is already open, so it has to notice the change by itself within the next frame.
    w.facade.Flow().online = false;
    w.Frame();
    ASSERT_TRUE(reconnect->activeSelf());
    // Half the width with one unit to spare: a button 400 wide must shrink to less than 201.
    EXPECT_LT(host::ui::RectTransform::Of(w.view->logoutButton->gameObject())->sizeDelta().x,
              fullWidth / 2 + 1)
        << "the two share the row";
    ASSERT_TRUE(w.Press("ReconnectBtn"));
    // Press only tells that the button took the click; the log line shows that a retry was really
    // asked for.
    EXPECT_TRUE(w.log.ContainsSubstring("Connection: retrying the game server."));
}

TEST(SettingView, SignOutWithoutAnOnlineLayerSaysItIsUnavailable) {
    SettingsWorld w;
    // Removes the world's flow while the panel is open, so the press below finds nothing to sign
    // out through. The toast must come from that first press, with no confirmation given.
    tangle::testing::ResetFacade();
    EXPECT_TRUE(w.Press("ClaimBtn"));
    w.Frame();
    EXPECT_EQ(w.LastToast(), "Sign out unavailable.");
    EXPECT_TRUE(SettingView::IsOpen());
}
