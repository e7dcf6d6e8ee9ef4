// Utility: shared helpers of the online layer; the clock used by tokens, signatures, order
// records and snapshots.
#pragma once

#include <cstdint>

namespace Bus {

class Utility {
  public:
    // The current UTC time in whole seconds since 1970-01-01T00:00:00Z.
    static std::int64_t GetCurTimeStamp();
};

} // namespace Bus
