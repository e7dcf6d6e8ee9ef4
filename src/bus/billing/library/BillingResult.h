// The outcome of every call into the store's billing library: a response code and the
// library's debug message (free text for logs, never shown to the player).
#pragma once

#include <string>
#include <utility>

namespace Bus::BillingLibrary {

enum ResponseCode : int {
    ServiceDisconnected = -1,
    Ok = 0,
    UserCanceled = 1,
    ServiceUnavailable = 2,
    BillingUnavailable = 3,
    ItemUnavailable = 4,
    DeveloperError = 5,
    Error = 6,
    ItemAlreadyOwned = 7,
    ItemNotOwned = 8,
};

class BillingResult {
  public:
    BillingResult() = default;
    BillingResult(int responseCode, std::string debugMessage)
        : responseCode_(responseCode), debugMessage_(std::move(debugMessage)) {}

    int getResponseCode() const { return responseCode_; }
    const std::string& getDebugMessage() const { return debugMessage_; }

  private:
    int responseCode_ = Error;
    std::string debugMessage_;
};

// What a builder of the library's parameter objects shares: the object being filled in.
template <class Built> class BuilderOf {
  public:
    Built build() const { return built_; }

  protected:
    Built built_;
};

} // namespace Bus::BillingLibrary
