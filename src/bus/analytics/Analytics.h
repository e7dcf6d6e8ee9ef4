// Whether the player lets the game collect level events: the settings panel's "Analytics"
// switch, kept in the preference store (on until the player turns it off), and the accepted
// terms (nothing is collected before the player accepted them at sign-in). Turning the switch
// off also drops every event still waiting.
#pragma once

namespace Bus::Analytics {

inline constexpr const char* EnabledKey = "AnalyticsEnabled";

bool SwitchOn();
void SetSwitch(bool on);
// The switch is on and the player has accepted the terms.
bool Allowed();

} // namespace Bus::Analytics
