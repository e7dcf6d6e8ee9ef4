// The settings panel's template: a dimmed screen with a card holding the sound row (music
// icon, label and the switch's track and knob, knob to the right: the "on" look), the analytics
// row (the same parts) and the sign-out and close buttons, named as SettingView finds them.
#include "app/Look.h"
#include "app/screens/SettingView.h"
#include "host/engine/Engine.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/tree/RectTransform.h"

namespace tangle {

namespace {

using host::Vec2;
using host::ui::Placement;
using host::ui::Ui;

constexpr Vec2 SettingCentre{0.5f, 0.5f};
constexpr Vec2 SettingCardSize{820, 920};
constexpr Vec2 TrackSize{190, 96};
constexpr float TrackX = 230;
constexpr float KnobSize = 78;

// A row of an icon, a label and a switch (knob to the right: on); names carry `prefix`.
void SwitchRow(host::GameObject* card, const std::string& row, const std::string& prefix,
               const std::string& label, const char* glyph, host::Color iconColor, float y) {
    auto part = Ui::Panel(card, row, Placement::At(SettingCentre, {700, 150}, {0, y}), look::Pill)
                    .Rounded();
    auto icon = Ui::Panel(part, prefix + "_icon",
                          Placement::At(SettingCentre, {110, 110}, {-265, 0}), iconColor)
                    .Ellipse();
    Ui::Clickable(icon, icon);
    look::Icon(icon, "Glyph", Placement::Fill(24), glyph, look::White);
    Ui::Label(part, prefix + "_text", Placement::At(SettingCentre, {300, 90}, {-40, 0}), label, 54,
              host::ui::TextAnchor::MiddleLeft)
        .Bold();
    const std::string switchName = prefix == "music" ? "Switch" : "AnalyticsSwitch";
    auto track = Ui::Panel(part, switchName, Placement::At(SettingCentre, TrackSize, {TrackX, 0}),
                           look::Green)
                     .Rounded();
    Ui::Clickable(track, track);
    // On: the knob at the track's right end; SettingView mirrors it for off.
    const float knobX = TrackX + (TrackSize.x - KnobSize) / 2 - 9;
    auto knob =
        Ui::Panel(part, switchName + "_Ellipse",
                  Placement::At(SettingCentre, {KnobSize, KnobSize}, {knobX, 0}), look::White)
            .Ellipse();
    Ui::Clickable(knob, knob);
}

void BuildSettingPanel(host::GameObject& root) {
    Placement::Fill().ApplyTo(host::ui::RectTransform::Of(&root));
    Ui::Panel(&root, "Backdrop", Placement::Fill(), look::Dim);
    auto card = look::Card(&root, "Card", Placement::At(SettingCentre, SettingCardSize),
                           look::CardColor, 48);
    auto header = look::Card(card, "Header", Placement::At({0.5f, 1}, {760, 150}, {0, -105}),
                             look::CardHeader, 36);
    Ui::Label(header, "Title", Placement::Fill(), "Settings", look::type::Title).Bold();

    SwitchRow(card, "SoundRow", "music", "Sound", "note", look::Blue, 170);
    SwitchRow(card, "AnalyticsRow", "analytics", "Analytics", "check", look::Orange, 0);

    look::RaisedButton(card, "ClaimBtn", Placement::At(SettingCentre, {600, 130}, {0, -180}),
                       look::Red, "Sign Out", 56);
    // Shown while offline, beside "Sign Out" (SettingView arranges the row).
    look::RaisedButton(card, "ReconnectBtn", Placement::At(SettingCentre, {290, 130}, {155, -180}),
                       look::Blue, "Reconnect", 48);
    look::RaisedButton(card, "CloseBtn", Placement::At(SettingCentre, {600, 120}, {0, -340}),
                       look::Slate, "Close", 52);

    // Asked before signing out: the card's buttons are covered until the player answers.
    auto confirm = look::Card(card, "SignOutConfirm", Placement::At(SettingCentre, SettingCardSize),
                              look::CardColor, 48);
    Ui::Label(confirm, "Question", Placement::At({0.5f, 0.72f}, {700, 200}),
              "Sign out? Your progress stays on this device.", 50,
              host::ui::TextAnchor::MiddleCenter)
        .Bold();
    look::RaisedButton(confirm, "ConfirmSignOutBtn",
                       Placement::At(SettingCentre, {600, 130}, {0, -80}), look::Red, "Sign Out",
                       56);
    look::RaisedButton(confirm, "CancelSignOutBtn",
                       Placement::At(SettingCentre, {600, 120}, {0, -240}), look::Slate, "Cancel",
                       52);
    confirm.Hidden();
}

} // namespace

void EnsureSettingTemplate() {
    host::Engine& engine = host::Engine::Current();
    if (!engine.HasTemplate(SettingView::ResourcePath))
        engine.RegisterTemplate(SettingView::ResourcePath, BuildSettingPanel);
}

} // namespace tangle
