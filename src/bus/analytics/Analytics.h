// Whether the player lets the game collect level events: the settings panel's "Analytics"
// switch, kept in the preference store (on until the player turns it off), and the accepted
// terms (nothing is collected before the player accepted them at sign-in). Events belong to the
// account signed in on the device: none is kept while no account is (after a sign-out, until
// the next sign-in). Turning the switch off also drops every event still waiting.
#pragma once

namespace Bus::Analytics {

inline constexpr const char* EnabledKey = "AnalyticsEnabled";

bool SwitchOn();
void SetSwitch(bool on);
// The switch is on, the player has accepted the terms and an account is signed in on the
// device (its token may have expired: the events wait for the next sign-in).
bool Allowed();
// Drops the events still waiting: their account signed out, so they cannot go under it.
void ForgetAccountsEvents();

} // namespace Bus::Analytics
