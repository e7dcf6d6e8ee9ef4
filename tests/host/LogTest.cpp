// Whether a log line is wanted: by a capture of any level, else by the echo's lowest level.
#include <gtest/gtest.h>

#include "host/Log.h"

using namespace host;

TEST(Log, ALineIsWantedWhenACaptureRecordsItOrTheEchoShowsIt) {
    Log::SetEchoToStderr(true);
    Log::SetEchoLevel(LogLevel::Warning);
    EXPECT_FALSE(Log::Wanted(LogLevel::Info));
    EXPECT_TRUE(Log::Wanted(LogLevel::Warning));
    EXPECT_TRUE(Log::Wanted(LogLevel::Error));
    {
        LogCapture capture;
        EXPECT_TRUE(Log::Wanted(LogLevel::Info)) << "a capture records every level";
    }
    EXPECT_FALSE(Log::Wanted(LogLevel::Info));
    Log::SetEchoLevel(LogLevel::Info);
    EXPECT_TRUE(Log::Wanted(LogLevel::Info));
    Log::SetEchoToStderr(false);
    EXPECT_FALSE(Log::Wanted(LogLevel::Error));
    Log::SetEchoToStderr(true);
    Log::SetEchoLevel(LogLevel::Warning);
}
