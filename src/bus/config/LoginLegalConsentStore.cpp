/*
 * Answers consent questions by comparing a bundle's policy set id with the single id held in the
 * preferences, so no state lives in memory.
 */
#include "LoginLegalConsentStore.h"

#include "host/store/Prefs.h"

namespace Bus {

bool LoginLegalConsentStore::IsAccepted(const LoginLegalBundleResponseData* bundle) {
    // Without this check an empty id would equal the "" default below and count as accepted.
    if (!bundle || IsNullOrEmpty(bundle->policy_set_id)) return false;
    return host::PlayerPrefs::GetString(AcceptedPolicySetIdKey, "") == *bundle->policy_set_id;
}

bool LoginLegalConsentStore::HasAcceptedAny() {
    return !host::PlayerPrefs::GetString(AcceptedPolicySetIdKey, "").empty();
}

void LoginLegalConsentStore::SetAccepted(const LoginLegalBundleResponseData* bundle,
                                         bool accepted) {
    if (!bundle || IsNullOrEmpty(bundle->policy_set_id)) return;
    const std::string& id = *bundle->policy_set_id;
    if (accepted) {
        // Overwrites the previous id: after "A" then "B", only "B" is accepted, and withdrawing
        // "A" changes nothing.
        host::PlayerPrefs::SetString(AcceptedPolicySetIdKey, id);
    } else if (host::PlayerPrefs::GetString(AcceptedPolicySetIdKey, "") == id) {
        host::PlayerPrefs::DeleteKey(AcceptedPolicySetIdKey);
    }
}

} // namespace Bus
