// A TLS listener on 127.0.0.1 whose certificate is self-signed (made fresh at start): a
// client that verifies certificates must refuse it. It completes handshakes it is offered
// and counts them; it speaks no HTTP.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace testing_http {

class SelfSignedTlsServer {
  public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
    int CompletedHandshakes() const { return handshakes_.load(); }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<int> handshakes_{0};
    int port_ = 0;
    std::thread thread_;
};

} // namespace testing_http
