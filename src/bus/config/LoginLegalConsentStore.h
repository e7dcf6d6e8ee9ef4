// Remembers which legal bundle the player accepted: one policy set id in the preference
// store. Only one acceptance is kept; a new bundle asks again.
#pragma once

#include "wire/LegalRecords.h"

namespace Bus {

class LoginLegalConsentStore {
  public:
    static constexpr const char* AcceptedPolicySetIdKey = "LoginLegalAcceptedPolicySetId";

    static bool IsAccepted(const LoginLegalBundleResponseData* bundle);
    // The player has accepted some bundle on this device.
    static bool HasAcceptedAny();
    // Accepting stores the bundle's id; withdrawing deletes it only when it is this bundle's.
    static void SetAccepted(const LoginLegalBundleResponseData* bundle, bool accepted);
};

} // namespace Bus
