#include <gtest/gtest.h>

#include <chrono>

#include "bus/views/Utility.h"

TEST(Utility, TimeStampIsTheCurrentUtcSecond) {
    // std::time reads a coarse clock that can lag the wall clock by a tick, so the bounds come
    // from the wall clock itself.
    auto wallSeconds = [] {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    };
    std::int64_t before = wallSeconds();
    std::int64_t stamp = Bus::Utility::GetCurTimeStamp();
    std::int64_t after = wallSeconds();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_GT(stamp, 1700000000) << "seconds since 1970, not milliseconds or a monotonic clock";
    EXPECT_LT(stamp, 100000000000);
}
