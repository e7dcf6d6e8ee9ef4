#include <gtest/gtest.h>

#include <ctime>

#include "bus/views/Utility.h"

TEST(Utility, TimeStampIsTheCurrentUtcSecond) {
    std::int64_t before = std::time(nullptr);
    std::int64_t stamp = Bus::Utility::GetCurTimeStamp();
    std::int64_t after = std::time(nullptr);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_GT(stamp, 1700000000) << "seconds since 1970, not milliseconds or a monotonic clock";
    EXPECT_LT(stamp, 100000000000);
}
