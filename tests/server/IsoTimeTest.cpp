/*
 * Checks the conversion between seconds since 1970 and UTC text in both directions, including the
 * texts the parser has to refuse.
 */
#include <gtest/gtest.h>

#include "server/domain/IsoTime.h"

using tangle::server::IsoTime;
using tangle::server::ParseIsoTime;

TEST(IsoTime, WritesAndReadsUtcTimes) {
    EXPECT_EQ(IsoTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(IsoTime(1798761599), "2026-12-31T23:59:59Z");
    // A missing "Z" still means UTC, and a bare date means its midnight: 2027-01-01 is 1798761600,
    // one second after 2026-12-31T23:59:59.
    struct Case {
        const char* text;
        bool ok;
        int64_t seconds;
    } cases[] = {
        {"2026-12-31T23:59:59Z", true, 1798761599},
        {"2026-12-31T23:59:59", true, 1798761599},
        {"2027-01-01", true, 1798761600},
        {"2027-1-01", false, 0},
        {"2027-01-01T25:00:00Z", false, 0},
        {"2027-01-01T10:00:00+02:00", false, 0},
        {"2027-13-01", false, 0},
        {"next week", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        int64_t seconds = -1;
        EXPECT_EQ(ParseIsoTime(c.text, seconds), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
}
