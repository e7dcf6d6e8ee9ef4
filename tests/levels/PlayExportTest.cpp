// Reading the game server's levels export: both of its formats give the same levels, and a
// damaged file is refused with one line that says where and what.
#include "levels/check/PlayExport.h"

#include <gtest/gtest.h>

namespace tangle::levels {
namespace {

// Level 4 was started twice but neither won nor failed, so its rate and medians are empty cells.
// The JSON text below has null in the same places.
const char* Csv = "level,starts,wins,fails,retries,skips,revives,quits,win_rate,median_seconds,"
                  "median_moves\n"
                  "0,12,9,3,1,0,0,2,0.7500,31.5,14.0\n"
                  "4,2,0,0,0,0,0,2,,,\n"
                  "7,900,100,700,3,4,5,6,0.1250,80.0,40.0\n";

const char* Json = R"([
  {"level": 0, "starts": 12, "wins": 9, "fails": 3, "retries": 1, "skips": 0, "revives": 0,
   "quits": 2, "win_rate": 0.75, "median_seconds": 31.5, "median_moves": 14.0},
  {"level": 4, "starts": 2, "wins": 0, "fails": 0, "retries": 0, "skips": 0, "revives": 0,
   "quits": 2, "win_rate": null, "median_seconds": null, "median_moves": null},
  {"level": 7, "starts": 900, "wins": 100, "fails": 700, "retries": 3, "skips": 4,
   "revives": 5, "quits": 6, "win_rate": 0.125, "median_seconds": 80.0, "median_moves": 40.0}
]
)";

TEST(PlayExport, CsvAndJsonGiveTheSameLevels) {
    for (const char* text : {Csv, Json}) {
        // Both variables are new for each format, so the JSON round cannot pass on rows left by
        // the CSV round.
        std::vector<PlayedLevel> rows;
        std::string error;
        ASSERT_TRUE(ParsePlayExport(text, "export", rows, &error)) << error;
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].level, 0);
        EXPECT_EQ(rows[0].Attempts(), 12);
        // The rate is worked out from the counts: 9 wins in 9 + 3 attempts is 0.75.
        EXPECT_DOUBLE_EQ(rows[0].WinRate(), 0.75);
        EXPECT_EQ(rows[1].level, 4);
        // Two starts and two quits still make no attempts. Code that divides by the attempts has
        // to expect 0 here.
        EXPECT_EQ(rows[1].Attempts(), 0);
        EXPECT_EQ(rows[2].wins, 100);
        EXPECT_EQ(rows[2].fails, 700);
    }
}

TEST(PlayExport, WindowsLineEndsAndAnEmptyExportRead) {
    std::vector<PlayedLevel> rows;
    std::string error;
    // Three columns are enough for a readable export. The carriage return must not stick to the
    // last name or value, or "fails" would not be found and "1" would not be a number.
    ASSERT_TRUE(ParsePlayExport("level,wins,fails\r\n3,1,1\r\n", "export", rows, &error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].level, 3);
    // An empty JSON array is a valid export without levels, whereas an empty text is refused. The
    // row from the parse above also has to be gone, so the parser replaces the contents of the
    // vector and does not append.
    EXPECT_TRUE(ParsePlayExport("[]\n", "export", rows, &error)) << error;
    EXPECT_TRUE(rows.empty());
}

// One damaged export and its exact message, so a change of wording in the parser has to be
// repeated here.
struct Damaged {
    const char* text;
    const char* error; // the whole message after "export: "
};

class PlayExportDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(PlayExportDamaged, IsRefusedWithOneLineNamingWhere) {
    std::vector<PlayedLevel> rows;
    std::string error;
    EXPECT_FALSE(ParsePlayExport(GetParam().text, "export", rows, &error));
    // The name passed as second argument opens the message, so a caller can print the message as
    // it is.
    EXPECT_EQ(error, std::string("export: ") + GetParam().error);
    // Nothing read before the fault may be left over. In the case of the repeated level 4, for
    // example, the first row was good.
    EXPECT_TRUE(rows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayExportDamaged,
    ::testing::Values(
        Damaged{"", "empty; expected the levels export (CSV or JSON)"},
        Damaged{"level,starts,wins\n1,2,3\n",
                "line 1: the header has no column \"fails\" (expected the levels export's "
                "header, level,starts,wins,fails,...)"},
        Damaged{"level,wins,fails\n1,2,3\n2,x,3\n",
                "line 3: wins: expected a whole number from 0 to 1000000000000, got \"x\""},
        Damaged{"level,wins,fails\n1,2,-3\n",
                "line 2: fails: expected a whole number from 0 to 1000000000000, got \"-3\""},
        Damaged{"level,wins,fails\n1,2.5,3\n",
                "line 2: wins: expected a whole number from 0 to 1000000000000, got \"2.5\""},
        Damaged{"level,wins,fails\n10000,2,3\n",
                "line 2: level: expected a whole number from 0 to 9999, got \"10000\""},
        Damaged{"level,wins,fails\n1,2\n", "line 2: expected 3 fields, got 2"},
        Damaged{"level,wins,fails\n1,2,3,4\n", "line 2: expected 3 fields, got 4"},
        Damaged{"level,wins,fails\n4,1,1\n\n4,2,2\n",
                "line 4: level 4 appears again (first line 2)"},
        Damaged{"[\n{\"level\": 1,\n \"wins\": }\n]", "line 3: not valid JSON"},
        Damaged{"{\"level\": 1}", "expected a JSON array of levels"},
        Damaged{"[3]", "[0]: expected an object"},
        Damaged{"[{\"wins\": 1, \"fails\": 1}]",
                "[0].level: expected a whole number from 0 to 9999, got nothing"},
        Damaged{"[{\"level\": 0, \"wins\": \"9\", \"fails\": 1}]",
                "[0].wins: expected a whole number from 0 to 1000000000000, got \"9\""},
        Damaged{"[{\"level\": 0, \"wins\": 1, \"fails\": 1.5}]",
                "[0].fails: expected a whole number from 0 to 1000000000000, got 1.5"},
        Damaged{"[{\"level\": 2, \"wins\": 1, \"fails\": 1}, {\"level\": 2, \"wins\": 1, "
                "\"fails\": 1}]",
                "[1]: level 2 appears again (first [0])"}));

TEST(PlayExport, AMissingFileIsNamed) {
    std::vector<PlayedLevel> rows;
    std::string error;
    EXPECT_FALSE(LoadPlayExport("/nonexistent/export.csv", rows, &error));
    // Here the path takes the place of the name that the other tests pass in. Only the beginning
    // is compared, so a reason may follow it.
    EXPECT_EQ(error.rfind("/nonexistent/export.csv: cannot read the export", 0), 0u) << error;
}

} // namespace
} // namespace tangle::levels
