// The HTTP transport over libcurl's multi interface, driven by the frame loop: each Send is
// a frame task that adds one transfer and checks it once per frame; the shared multi handle
// is advanced at most once per frame, never blocking. Certificates are verified, only http
// and https are allowed, redirects are not followed, an answer longer than the request's
// limit fails the exchange. A transfer is released on every path:
// done, failed, or its task stopped (runner destroyed) while waiting.
#pragma once

#include <memory>

#include "bus/network/INetworkClient.h"

namespace Bus {

class CurlMulti;

class HttpNetworkClient final : public INetworkClient {
  public:
    HttpNetworkClient();
    ~HttpNetworkClient() override;

    host::Task Send(NetworkRequest request, NetworkCallback callback) override;

    // Blocks up to `milliseconds` until a transfer has socket activity (or returns at once
    // when none is running). For loops that want to sleep between frames instead of spinning.
    void WaitForActivity(int milliseconds);
    // Transfers currently held (added and not yet released).
    int ActiveTransfers() const;

  private:
    std::shared_ptr<CurlMulti> multi_;
};

} // namespace Bus
