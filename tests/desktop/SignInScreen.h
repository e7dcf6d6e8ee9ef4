// The sign-in screen as a first start shows it: the gateway with a legal bundle of terms of
// service and a privacy policy, so the agreement row and both links are there.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "bus/login/LoginGateway.h"

inline Bus::LoginGateway* ShowSignInScreen() {
    Bus::LoginGateway* gateway = Bus::LoginGateway::EnsureInstance();
    auto bundle = std::make_shared<Bus::LoginLegalBundleResponseData>();
    bundle->policy_set_id = "set-1";
    Bus::LoginLegalDocumentData terms, privacy;
    terms.document_type = "terms_of_service";
    privacy.document_type = "privacy_policy";
    bundle->documents = std::vector<std::optional<Bus::LoginLegalDocumentData>>{terms, privacy};
    gateway->SetLegalBundle(bundle);
    gateway->Show({}, "");
    return gateway;
}
