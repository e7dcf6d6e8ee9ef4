// One exchange as a frame task, whichever transport carries it: the transfer starts, is checked
// once per frame until it is done, and its answer goes to the callback. A transfer is
// released on every path, the task stopped while waiting included.
#pragma once

#include <memory>

#include "bus/network/INetworkClient.h"
#include "host/time/Task.h"

namespace Bus {

// Transfer: made from (std::shared_ptr<Shared>, const NetworkRequest&), with Done() and
// Response().
template <class Transfer, class Shared>
host::Task RunTransfer(std::shared_ptr<Shared> shared, NetworkRequest request,
                       NetworkCallback callback) {
    Transfer transfer(std::move(shared), request);
    co_await host::Wait::Until([&transfer] { return transfer.Done(); });
    if (callback) callback(transfer.Response());
}

} // namespace Bus
