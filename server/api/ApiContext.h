// What every endpoint works with: the settings, the store, the products, the legal
// documents, the identity verifier and the log of refused requests (all owned by Server), and the
// one request being answered with its checked player and the server's time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/Settings.h"
#include "server/api/Envelope.h"
#include "server/api/IdentityVerifier.h"
#include "server/api/PurchaseConsumption.h"
#include "server/api/StoreAnswer.h"
#include "server/domain/LegalLibrary.h"
#include "server/domain/ProductCatalog.h"
#include "server/http/HttpMessage.h"
#include "server/http/RefusalLog.h"
#include "server/store/Store.h"

namespace tangle::server {

class LevelEventCounts;

struct ApiContext {
    const Settings& settings;
    Store& store;
    const ProductCatalog& products;
    const LegalLibrary& legal;
    const IdentityVerifier& identity;
    RefusalLog& refusals;
    const PurchaseConsumers* consumers = nullptr; // how granted purchases are consumed
    LevelEventCounts* eventCounts = nullptr;      // what the events endpoint stored and refused
};

struct ApiCall {
    const HttpRequest& request;
    std::string playerId; // "" for endpoints that take no bearer token
    int64_t now = 0;
    // Set by AnswerOnCommit or AnswerWithRead.
    mutable std::shared_ptr<StoreAnswer> later;

    // For an endpoint whose write the store may commit later (Store::Committed): what to hand
    // the store. The endpoint's answer then goes out once the write has committed, and is the
    // write's error answer when it fails.
    Store::Committed AnswerOnCommit() const {
        later = std::make_shared<StoreAnswer>();
        return [answer = later](std::exception_ptr failure) { answer->Settle(failure); };
    }
    // For an endpoint whose answer is made of what the store reads, maybe later and on another
    // thread (Store::Loaded): what to hand the store. `build` makes the answer's data of the
    // read; what the endpoint returns is not answered.
    template <class T>
    std::function<void(std::exception_ptr, T)> AnswerWithRead(Json (*build)(const T&)) const {
        later = std::make_shared<StoreAnswer>();
        return [answer = later, build](std::exception_ptr failure, T read) {
            if (failure) return answer->Settle(failure);
            try {
                answer->Settle(nullptr, build(read));
            } catch (...) {
                answer->Settle(std::current_exception());
            }
        };
    }
};

} // namespace tangle::server
