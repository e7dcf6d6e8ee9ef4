// FaultProxy: stands between a client and the real game server on loopback and, while a fault
// is set, does to the confirmations of a paid purchase (submit and recover) what a failing
// server or network does; every other request goes through untouched.
//
//   down       the connection closes without an answer; the server never sees the request
//   slow       the answer comes, half a second late
//   http_500   a 500 error envelope; the server never sees the request
//   http_401   a 401 error envelope (token refused); the server never sees the request
//   timeout    the server handles the request (and may grant it); its answer never comes
//   malformed  the server handles the request; the client receives a cut-off JSON body
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "ScriptedHttpServer.h"

namespace payments_harness {

enum class Fault { None, Down, Slow, Http500, Http401, Timeout, Malformed };

const std::vector<std::string>& FaultNames();
std::string FaultName(Fault fault);

class FaultProxy {
  public:
    explicit FaultProxy(int upstreamPort);
    // once: only the next confirmation meets the fault; the ones after it go through.
    void SetFault(Fault fault, bool once = false) {
        once_ = once;
        fault_ = fault;
    }
    std::string BaseUrl() const { return front_.BaseUrl() + "/"; }
    // Confirmations that met the fault.
    int FaultedConfirmations() const { return faulted_; }

  private:
    testing_http::ScriptedReply Handle(const testing_http::RecordedRequest& request);
    testing_http::ScriptedReply Forward(const testing_http::RecordedRequest& request) const;

    int upstreamPort_;
    std::atomic<Fault> fault_{Fault::None};
    std::atomic<bool> once_{false};
    std::atomic<int> faulted_{0};
    testing_http::ScriptedHttpServer front_;
};

} // namespace payments_harness
