/*
 * Keeps no state of its own, so a changed switch or sign-in counts from the next call.
 */
#include "bus/analytics/Analytics.h"

#include "bus/analytics/LevelEventQueue.h"
#include "bus/config/JwtSession.h"
#include "bus/config/LoginLegalConsentStore.h"
#include "host/store/Prefs.h"

namespace Bus::Analytics {

bool SwitchOn() {
    return host::PlayerPrefs::GetInt(EnabledKey, 1) != 0;
}

void SetSwitch(bool on) {
    host::PlayerPrefs::SetInt(EnabledKey, on ? 1 : 0);
    // Clear also zeroes the dropped count but keeps the running numbers, so a late Acknowledge
    // cannot delete newer events.
    if (!on) LevelEventQueue(host::PlayerPrefs::Store()).Clear();
}

bool Allowed() {
    return SwitchOn() && LoginLegalConsentStore::HasAcceptedAny() &&
           !host::PlayerPrefs::GetString(JwtSession::UserIdKey, "").empty();
}

void ForgetAccountsEvents() {
    LevelEventQueue(host::PlayerPrefs::Store()).Clear();
}

} // namespace Bus::Analytics
