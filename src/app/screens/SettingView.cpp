/*
 * Opens, paints and closes the settings panel, with the open view kept in a per-engine slot that
 * it fills as it wakes. Awake and OpenView run the same chain: bind the parts by name, remember
 * the template's look, then repaint the sound, analytics and connection parts. The view holds no
 * copy of either switch's setting; a tap changes it at its owner and the repaint reads it back.
 * Binding has to come before painting, because painting overwrites the look that the template came
 * with. During a sign-out, isSigningOut turns away further sign-out and reconnect taps until the
 * callback clears it.
 */
#include "app/screens/SettingView.h"

#include <functional>
#include <string>

#include "app/startup/Connection.h"
#include "bus/analytics/Analytics.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/text/CustomLanguageKey.h"
#include "bus/views/TopLayerView.h"
#include "bus/views/ViewManager.h"
#include "game/audio/AudioManager.h"
#include "host/engine/InstanceSlot.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"

namespace tangle {

namespace {

using SettingSlot = host::InstanceSlot<SettingView>;

// Silent when there is no audio manager. Callers check SettingAudioOn first, so a click is not
// requested while sound is off.
void PlaySettingClick() {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("Click");
}

// A missing audio manager counts as on, so the switch then shows the template's own look.
bool SettingAudioOn() {
    AudioManager* audio = AudioManager::Instance();
    return !audio || audio->IsAudioEnabled();
}

} // namespace

SettingView* SettingView::Instance() {
    return SettingSlot::Current();
}

bool SettingView::IsOpen() {
    return Instance() != nullptr;
}

// With a view already open this loads nothing: it brings that view to the front and repaints it.
void SettingView::OpenView() {
    SettingView* view = Instance();
    if (!view) {
        // The template has to be registered before LoadViewObj asks for it by path.
        EnsureSettingTemplate();
        host::GameObject* object = Bus::ViewManager::LoadViewObj(ResourcePath, SortingOrder);
        if (!object) return;
        view = object->GetComponent<SettingView>();
        // The component is added only when the loaded object does not already carry one, so one
        // object never gets two views from here.
        if (!view) view = object->AddComponent<SettingView>();
    } else {
        view->transform()->SetAsLastSibling();
    }
    // Repeats the work of Awake for the sake of a view that was already open: it does not wake
    // again, yet the sound, analytics or connection state may have changed.
    view->BindExistingReferencesIfNeeded();
    view->RefreshAudioStateVisuals();
    view->RefreshAnalyticsVisuals();
    view->RefreshConnectionVisuals();
}

void SettingView::CloseView() {
    if (SettingView* view = Instance()) {
        // The slot is emptied before the object is closed, so IsOpen answers false from here on
        // and the next OpenView loads a new panel, whenever the object itself goes.
        SettingSlot::Release(view->engine(), view);
        Bus::ViewManager::CloseView(view->gameObject());
    }
}

void SettingView::Awake() {
    SettingSlot::Set(engine(), this);
    BindExistingReferencesIfNeeded();
    RefreshAudioStateVisuals();
    RefreshAnalyticsVisuals();
    RefreshConnectionVisuals();
}

void SettingView::Update() {
    // The connection is polled each frame, so the reconnect button appears or goes while the panel
    // stays open.
    RefreshConnectionVisuals();
}

void SettingView::OnDestroy() {
    // CloseView has already emptied the slot on the usual way out; this covers a view destroyed
    // without it.
    SettingSlot::Release(engine(), this);
}

void SettingView::Wire(host::ui::Button* button, void (SettingView::*handler)()) {
    if (!button) return;
    // Binding runs many times in a view's life, and without this removal each run would add
    // another handler: after three runs one tap would act three times. The stored id finds the
    // view's own listener and leaves the others alone.
    for (auto it = addedHandlers.begin(); it != addedHandlers.end(); ++it)
        if (it->first.get() == button) {
            button->onClick.RemoveListener(it->second);
            addedHandlers.erase(it);
            break;
        }
    if (button->onClick.ListenerCount() > 0) return; // the template's own handlers
    // The listener holds a reference that is tested before use, so a tap arriving after the view
    // is gone does nothing.
    host::Ref<SettingView> self(this);
    addedHandlers.emplace_back(button, button->onClick.AddListener([self, handler] {
        if (self) (self.get()->*handler)();
    }));
}

// Can be repeated at will: a single part is looked up only while its reference is empty, and the
// button lists are rebuilt from scratch. A part that the template lacks stays null, which is why
// the users of these fields test them first.
void SettingView::BindExistingReferencesIfNeeded() {
    host::GameObject* root = gameObject();
    if (!logoutButton) logoutButton = root->FindComponentInDescendant<host::ui::Button>("ClaimBtn");
    if (!closeButton) closeButton = root->FindComponentInDescendant<host::ui::Button>("CloseBtn");
    if (!switchTrackRect)
        switchTrackRect = root->FindComponentInDescendant<host::ui::RectTransform>("Switch");
    if (!switchTrackImage)
        switchTrackImage = root->FindComponentInDescendant<host::ui::Image>("Switch");
    if (!switchKnobRect)
        switchKnobRect = root->FindComponentInDescendant<host::ui::RectTransform>("Switch_Ellipse");
    if (!switchKnobImage)
        switchKnobImage = root->FindComponentInDescendant<host::ui::Image>("Switch_Ellipse");
    if (!musicIconImage)
        musicIconImage = root->FindComponentInDescendant<host::ui::Image>("music_icon");
    if (!musicText) musicText = root->FindComponentInDescendant<host::ui::Text>("music_text");
    if (!reconnectButton)
        reconnectButton = root->FindComponentInDescendant<host::ui::Button>("ReconnectBtn");
    if (host::Transform* confirm = root->transform()->FindDescendant("SignOutConfirm");
        confirm && !signOutConfirm)
        signOutConfirm = confirm->gameObject();
    if (!confirmSignOutButton)
        confirmSignOutButton =
            root->FindComponentInDescendant<host::ui::Button>("ConfirmSignOutBtn");
    if (!cancelSignOutButton)
        cancelSignOutButton = root->FindComponentInDescendant<host::ui::Button>("CancelSignOutBtn");
    if (!analyticsTrackImage)
        analyticsTrackImage = root->FindComponentInDescendant<host::ui::Image>("AnalyticsSwitch");
    if (!analyticsKnobRect)
        analyticsKnobRect =
            root->FindComponentInDescendant<host::ui::RectTransform>("AnalyticsSwitch_Ellipse");
    // Cleared first, or every repeat would append the same buttons again. A name without a Button
    // component is simply left out of the list.
    analyticsButtons.clear();
    for (const char* name : {"AnalyticsSwitch", "AnalyticsSwitch_Ellipse", "analytics_icon"})
        if (auto* button = root->FindComponentInDescendant<host::ui::Button>(name))
            analyticsButtons.emplace_back(button);
    toggleButtons.clear();
    for (const char* name : {"Switch", "Switch_Ellipse", "music_icon"})
        if (auto* button = root->FindComponentInDescendant<host::ui::Button>(name))
            toggleButtons.emplace_back(button);
    // Must follow the lookups above, since it reads colours and positions from the parts they
    // found.
    CacheVisualDefaults();
    // A handler added earlier is taken off first, so the template check below sees only the
    // template's own.
    Wire(logoutButton.get(), &SettingView::OnClickLogout);
    Wire(closeButton.get(), &SettingView::OnClickClose);
    Wire(reconnectButton.get(), &SettingView::OnClickReconnect);
    Wire(confirmSignOutButton.get(), &SettingView::OnConfirmSignOut);
    Wire(cancelSignOutButton.get(), &SettingView::OnCancelSignOut);
    for (auto& button : toggleButtons)
        Wire(button.get(), &SettingView::OnClickToggleAudio);
    for (auto& button : analyticsButtons)
        Wire(button.get(), &SettingView::OnClickToggleAnalytics);
}

void SettingView::CacheVisualDefaults() {
    // Runs once only. A later reading could meet a switch already painted off and would take the
    // grey colours and the shifted knob for the "on" look.
    if (visualsCached) return;
    visualsCached = true;
    if (switchTrackImage) switchTrackOnColor = switchTrackImage->color;
    if (switchKnobImage) switchKnobOnColor = switchKnobImage->color;
    if (musicIconImage) musicIconOnColor = musicIconImage->color;
    if (musicText) musicTextOnColor = musicText->color;
    if (switchKnobRect) switchKnobOnPosition = switchKnobRect->anchoredPosition();
    auto* analyticsTrack =
        gameObject()->FindComponentInDescendant<host::ui::RectTransform>("AnalyticsSwitch");
    if (analyticsKnobRect && analyticsTrack) {
        analyticsKnobOnPosition = analyticsKnobRect->anchoredPosition();
        // The "off" place mirrors the knob across the track's centre: with the track at x 100 and
        // the knob on at 130, off is 2 * 100 - 130 = 70. This needs knob and track to be placed in
        // the same coordinates.
        analyticsKnobOffPosition = {2 * analyticsTrack->anchoredPosition().x -
                                        analyticsKnobOnPosition.x,
                                    analyticsKnobOnPosition.y};
    }
    if (switchTrackRect)
        switchKnobOffPosition = {2 * switchTrackRect->anchoredPosition().x - switchKnobOnPosition.x,
                                 switchKnobOnPosition.y};
    else
        switchKnobOffPosition = {switchKnobOnPosition.x - KnobTravelWithoutTrack,
                                 switchKnobOnPosition.y};
}

void SettingView::RefreshAudioStateVisuals() {
    // Binding here also caches the template's look before the first colour is overwritten. The
    // other two refreshes do not bind, so they rely on an earlier call.
    BindExistingReferencesIfNeeded();
    const bool on = SettingAudioOn();
    if (switchTrackImage) switchTrackImage->color = on ? switchTrackOnColor : switchTrackOffColor;
    if (switchKnobImage) switchKnobImage->color = on ? switchKnobOnColor : switchKnobOffColor;
    if (musicIconImage) musicIconImage->color = on ? musicIconOnColor : musicIconOffColor;
    if (musicText) musicText->color = on ? musicTextOnColor : musicTextOffColor;
    if (switchKnobRect)
        switchKnobRect->SetAnchoredPosition(on ? switchKnobOnPosition : switchKnobOffPosition);
}

void SettingView::OnClickToggleAudio() {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    // The click is heard either way: before turning off, after turning on.
    if (audio->IsAudioEnabled()) {
        audio->Play("Click");
        audio->SetAudioEnabled(false);
    } else {
        audio->SetAudioEnabled(true);
        audio->Play("Click");
    }
    RefreshAudioStateVisuals();
}

// Borrows the sound switch's track colours, so both switches look alike; the analytics knob only
// moves and keeps its colour.
void SettingView::RefreshAnalyticsVisuals() {
    const bool on = Bus::Analytics::SwitchOn();
    if (analyticsTrackImage)
        analyticsTrackImage->color = on ? switchTrackOnColor : switchTrackOffColor;
    if (analyticsKnobRect)
        analyticsKnobRect->SetAnchoredPosition(on ? analyticsKnobOnPosition
                                                  : analyticsKnobOffPosition);
}

void SettingView::OnClickToggleAnalytics() {
    if (SettingAudioOn()) PlaySettingClick();
    Bus::Analytics::SetSwitch(!Bus::Analytics::SwitchOn());
    RefreshAnalyticsVisuals();
}

// Lays out the bottom row for the current connection state, always from the remembered sign-out
// place and size, so going offline and back any number of times does not shrink or shift the
// button.
void SettingView::RefreshConnectionVisuals() {
    if (!reconnectButton) return;
    const bool offline = startup::IsPlayingOffline();
    host::GameObject* reconnect = reconnectButton->gameObject();
    // Called every frame, so it leaves early when the button already matches the state. The first
    // pass goes on regardless, because the sign-out button's place has yet to be recorded.
    if (reconnect->activeSelf() == offline && logoutPlaceCached) return;
    reconnect->SetActive(offline);
    auto* logout = logoutButton ? host::ui::RectTransform::Of(logoutButton->gameObject()) : nullptr;
    // Without a sign-out button there is no row to share: only the reconnect button's visibility
    // changes.
    if (!logout) return;
    // Recorded before the first resize below, while the button still has its template place.
    if (!logoutPlaceCached) {
        logoutPlaceCached = true;
        logoutPosition = logout->anchoredPosition();
        logoutSize = logout->sizeDelta();
    }
    // Offline the two share the sign-out button's row, half its width each.
    constexpr float Gap = 20;
    // For a sign-out button 420 wide, half is (420 - 20) / 2 = 200 and the offline shift is (200 +
    // 20) / 2 = 110. The centres move 110 to either side, which leaves the gap of 20 and fills the
    // old 420. Online the shift is 0 and the full width returns.
    const float half = (logoutSize.x - Gap) / 2;
    const float shift = offline ? (half + Gap) / 2 : 0;
    logout->SetSizeDelta({offline ? half : logoutSize.x, logoutSize.y});
    logout->SetAnchoredPosition({logoutPosition.x - shift, logoutPosition.y});
    auto* rect = host::ui::RectTransform::Of(reconnect);
    rect->SetSizeDelta({half, logoutSize.y});
    rect->SetAnchoredPosition({logoutPosition.x + shift, logoutPosition.y});
}

bool SettingView::IsAskingToSignOut() const {
    return signOutConfirm && signOutConfirm->activeSelf();
}

// Includes the close button, so the panel cannot be closed by a tap while a sign-out is waiting
// for its answer.
void SettingView::SetButtonsInteractable(bool interactable) {
    for (auto* button : {logoutButton.get(), closeButton.get(), reconnectButton.get(),
                         confirmSignOutButton.get(), cancelSignOutButton.get()})
        if (button) button->interactable = interactable;
    for (auto& button : toggleButtons)
        if (button) button->interactable = interactable;
    for (auto& button : analyticsButtons)
        if (button) button->interactable = interactable;
}

void SettingView::OnClickLogout() {
    if (isSigningOut) return;
    if (SettingAudioOn()) PlaySettingClick();
    // Without a sign-in flow there is nothing to sign out of, so the player is told at once and
    // not asked to confirm.
    if (!Bus::GoogleSdkRuntime::BootstrapFlow()) {
        Bus::TopLayerView::FloatingTextRaw(SignOutUnavailable);
        return;
    }
    // Signing out is not undone by a tap: the player confirms it first.
    if (signOutConfirm) {
        signOutConfirm->SetActive(true);
        return;
    }
    // A template without the question panel signs out straight away.
    OnConfirmSignOut();
}

void SettingView::OnCancelSignOut() {
    if (isSigningOut) return;
    if (SettingAudioOn()) PlaySettingClick();
    if (signOutConfirm) signOutConfirm->SetActive(false);
}

void SettingView::OnClickReconnect() {
    if (isSigningOut) return;
    if (SettingAudioOn()) PlaySettingClick();
    host::Engine& world = engine();
    if (!startup::RetryConnection(world))
        Bus::TopLayerView::FloatingText(Bus::CustomLanguageKey::OnlineRetryFailed);
}

void SettingView::OnConfirmSignOut() {
    if (isSigningOut) return;
    // Checked again because time may have passed since the question was shown, and the flow may be
    // gone by now.
    if (!Bus::GoogleSdkRuntime::BootstrapFlow()) {
        Bus::TopLayerView::FloatingTextRaw(SignOutUnavailable);
        return;
    }
    // Set before SignOut is called, so that a callback arriving at once finds the flag and the
    // disabled buttons to undo.
    isSigningOut = true;
    SetButtonsInteractable(false);
    host::Ref<SettingView> self(this);
    Bus::GoogleSdkRuntime::SignOut([self](bool success, const std::string& message) {
        // The view may have been closed before the answer came; then there is nothing left to
        // update.
        if (!self) return;
        self->isSigningOut = false;
        if (success) {
            // The buttons stay disabled on success, as the panel goes away, and nothing touches
            // the view after this call.
            CloseView();
            return;
        }
        // A failure puts the panel back as it was before the sign-out tap, so the player can try
        // again. An empty message is replaced by the general failure text.
        self->SetButtonsInteractable(true);
        if (self->signOutConfirm) self->signOutConfirm->SetActive(false);
        Bus::TopLayerView::FloatingTextRaw(message.empty() ? SignOutFailed : message);
    });
}

void SettingView::OnClickClose() {
    if (SettingAudioOn()) PlaySettingClick();
    CloseView();
}

} // namespace tangle
