// SettingView: the settings panel opened from the level screen. Its sound switch (the track,
// the knob and the music icon all toggle it) turns music and effects on or off at once and is
// stored under "AudioEnabled"; its sign-out button signs the player out through the online
// layer's account reset (which restarts at the start scene); its close button closes it. Its
// "Analytics" switch lets the game send level events or not (off drops those not sent yet;
// bus/analytics/Analytics.h keeps it).
// It is loaded from the template "UI/Common/Setting" onto the online views' layer and finds
// its parts there by name; the switch's "on" look is read from the template itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/Math.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class Button;
class Image;
class RectTransform;
class Text;
} // namespace host::ui

namespace tangle {

class SettingView : public host::ComponentOf<SettingView> {
  public:
    static constexpr const char* ResourcePath = "UI/Common/Setting";
    static constexpr int SortingOrder = 2000;
    static constexpr const char* SignOutUnavailable = "Sign out unavailable.";
    static constexpr const char* SignOutFailed = "Sign out failed.";
    // Without a track, the knob's "off" position is this far left of its "on" position.
    static constexpr float KnobTravelWithoutTrack = 86;

    static void OpenView();
    static void CloseView();
    static bool IsOpen();
    // The open view of the current engine, or null.
    static SettingView* Instance();

    host::Ref<host::ui::Button> logoutButton;
    host::Ref<host::ui::Button> closeButton;
    // Offline: tries the game server again ("ReconnectBtn", beside the sign-out button).
    host::Ref<host::ui::Button> reconnectButton;
    // Asked before signing out ("SignOutConfirm" with "ConfirmSignOutBtn", "CancelSignOutBtn").
    host::Ref<host::GameObject> signOutConfirm;
    host::Ref<host::ui::Button> confirmSignOutButton, cancelSignOutButton;
    std::vector<host::Ref<host::ui::Button>> toggleButtons; // track, knob, music icon
    host::Ref<host::ui::RectTransform> switchTrackRect;
    host::Ref<host::ui::RectTransform> switchKnobRect;
    host::Ref<host::ui::Image> switchTrackImage;
    host::Ref<host::ui::Image> switchKnobImage;
    host::Ref<host::ui::Image> musicIconImage;
    host::Ref<host::ui::Text> musicText;
    // The analytics switch: track and knob, looked like the sound switch.
    std::vector<host::Ref<host::ui::Button>> analyticsButtons; // track, knob, icon
    host::Ref<host::ui::Image> analyticsTrackImage;
    host::Ref<host::ui::RectTransform> analyticsKnobRect;
    host::Vec2 analyticsKnobOnPosition{}, analyticsKnobOffPosition{};
    host::Vec2 switchKnobOnPosition{};
    host::Vec2 switchKnobOffPosition{};
    host::Color switchTrackOnColor{1, 1, 1, 1};
    host::Color switchKnobOnColor{1, 1, 1, 1};
    host::Color musicIconOnColor{1, 1, 1, 1};
    host::Color musicTextOnColor{1, 1, 1, 1};
    host::Color switchTrackOffColor{0.46f, 0.5f, 0.57f, 1};
    host::Color switchKnobOffColor{0.82f, 0.82f, 0.82f, 1};
    host::Color musicIconOffColor{0.72f, 0.72f, 0.72f, 0.9f};
    host::Color musicTextOffColor{0.72f, 0.72f, 0.72f, 0.9f};
    bool visualsCached = false;
    bool isSigningOut = false;

    void Awake() override;
    void OnDestroy() override;

    void BindExistingReferencesIfNeeded();
    void RefreshAudioStateVisuals();
    void OnClickToggleAudio();
    void RefreshAnalyticsVisuals();
    void OnClickToggleAnalytics();
    void OnClickLogout();
    void OnConfirmSignOut();
    void OnCancelSignOut();
    void OnClickReconnect();
    void OnClickClose();
    // Shows the reconnect button while the game is offline.
    void RefreshConnectionVisuals();
    void Update() override;
    bool IsAskingToSignOut() const;

  private:
    void CacheVisualDefaults();
    void SetButtonsInteractable(bool interactable);
    // Gives button the handler unless its template configured its own.
    void Wire(host::ui::Button* button, void (SettingView::*handler)());

    std::vector<std::pair<host::Ref<host::ui::Button>, unsigned long long>> addedHandlers;
    // The sign-out button's own place, before the reconnect button shares its row.
    bool logoutPlaceCached = false;
    host::Vec2 logoutPosition{}, logoutSize{};
};

// Registers the template "UI/Common/Setting" with the current engine, once.
void EnsureSettingTemplate();

} // namespace tangle
