/*
 * Decides whether an order status counts as paid; an absent one does not.
 */
#include "RechargeRecords.h"

namespace Bus {

bool IsPaidStatus(const NullableString& status) {
    return status && EqualsIgnoreCase(*status, "paid");
}

} // namespace Bus
