// The transport seen by the server client: one request in, one response out through a
// callback, as a frame task the caller runs (usually co_await-ed inside its own task).
#pragma once

#include <functional>

#include "bus/network/NetworkRequest.h"
#include "host/time/Task.h"

namespace Bus {

using NetworkCallback = std::function<void(const NetworkResponse&)>;

class INetworkClient {
  public:
    virtual ~INetworkClient() = default;
    // The callback runs at most once, on the main thread, when the exchange has ended; an
    // empty callback is allowed. Stopping the task abandons the exchange without calling it.
    virtual host::Task Send(NetworkRequest request, NetworkCallback callback) = 0;
};

} // namespace Bus
