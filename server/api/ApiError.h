// Errors the API answers with: an HTTP status, a non-zero envelope code and a message for
// the player or the developer. Endpoints throw ApiError; the router turns it into an error
// envelope, so a failed request never stores anything half-way.
#pragma once

#include <stdexcept>
#include <string>

namespace tangle::server {

enum class ErrorCode : int {
    BadRequest = 1001, // unreadable body, wrong type, missing field
    NotFound = 1004,   // no such endpoint
    MethodNotAllowed = 1005,
    TooLarge = 1013, // body or value above its limit
    TooDeep = 1014,  // JSON nested deeper than the wire limit
    Internal = 1500,
    Unavailable = 1503, // the database cannot be reached for now; nothing was stored
    UnknownApp = 2001,
    BadTimestamp = 2002,
    BadSignature = 2003,
    MissingToken = 2004,
    InvalidToken = 2005,
    IdTokenRejected = 2006,
    UnknownProduct = 3001,
    OrderNotFound = 3002,
    PurchaseNotGenuine = 3003,
    ProductMismatch = 3004,
    AccountMismatch = 3005,
    PurchaseUsed = 3006,
    PurchaseStateUnknown = 3007,
    CodeNotFound = 4001,
    CodeAlreadyRedeemed = 4002,
    CodeExpired = 4003,
    CodeUsedUp = 4004,
    CodeMalformed = 4005,
    // 5001 to 5006: a snapshot the cloud save refuses, by Bus::SnapshotRefusal
    // (wire/GameSnapshot.h), whose name begins the message.
    // 6001 to 6008: a batch of level events refused, by Bus::LevelEventsRefusal
    // (wire/LevelEventRecords.h), whose name begins the message.
};

struct ApiError : std::runtime_error {
    ApiError(int httpStatus, ErrorCode code, const std::string& message)
        : std::runtime_error(message), httpStatus(httpStatus), code(code) {}

    int httpStatus;
    ErrorCode code;

    // Shorthands for the common kinds.
    static ApiError BadRequest(const std::string& message) {
        return ApiError(400, ErrorCode::BadRequest, message);
    }
    static ApiError Unauthorized(ErrorCode code, const std::string& message) {
        return ApiError(401, code, message);
    }
    // A business error: HTTP 200 with a non-zero code, so the client shows the message.
    static ApiError Business(ErrorCode code, const std::string& message) {
        return ApiError(200, code, message);
    }
};

} // namespace tangle::server
