#include "RechargeRecords.h"

namespace Bus {

bool IsPaidStatus(const NullableString& status) {
    return status && detail::KeyEquals(*status, "paid");
}

} // namespace Bus
