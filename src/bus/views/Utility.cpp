/*
 * Truncates the system clock to whole seconds, so 1.9 s gives 1.
 */
#include "bus/views/Utility.h"

#include <chrono>

namespace Bus {

std::int64_t Utility::GetCurTimeStamp() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace Bus
