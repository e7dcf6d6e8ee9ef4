// The JSON answers of the platform's sign-in class, as it sends them to the receiving object.
// Every key is optional: a missing flag reads false, a missing text as absent.
#pragma once

#include "wire/Record.h"

namespace Bus {

struct GoogleSignInBridgeResult {
    bool success = false;
    bool userCancelled = false;
    bool noCredentialAvailable = false;
    NullableString errorMessage;
    NullableString idToken;
    NullableString displayName;
    TANGLE_RECORD(GoogleSignInBridgeResult, success, userCancelled, noCredentialAvailable,
                  errorMessage, idToken, displayName)
};

struct GoogleSignOutBridgeResult {
    bool success = false;
    NullableString errorMessage;
    TANGLE_RECORD(GoogleSignOutBridgeResult, success, errorMessage)
};

} // namespace Bus
