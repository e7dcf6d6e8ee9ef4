// PaymentServices: plugs the game's side of payments into one engine's online bootstrap: how
// rewards reach the coins and items, and the shop's coins per slot.
#pragma once

namespace host {
class Engine;
}

namespace tangle {

void ConfigurePayments(host::Engine& engine);

} // namespace tangle
