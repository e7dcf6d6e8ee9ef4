/*
 * Checks that splitting a CSV line keeps empty cells, even trailing ones and the single cell of an
 * empty line, and that a number is accepted only when it fills its whole cell.
 */
#include "base/CsvLine.h"

#include <gtest/gtest.h>

TEST(CsvLine, KeepsEveryCellAndReadsNumbersWhole) {
    using Cells = std::vector<std::string>;
    EXPECT_EQ(base::SplitCsvLine("level,wins,fails"), (Cells{"level", "wins", "fails"}));
    EXPECT_EQ(base::SplitCsvLine("7,,,"), (Cells{"7", "", "", ""}));
    EXPECT_EQ(base::SplitCsvLine(""), (Cells{""}));
    int whole = 0;
    double rate = 0;
    EXPECT_TRUE(base::ParseCsvNumber("42", whole));
    EXPECT_EQ(whole, 42);
    EXPECT_TRUE(base::ParseCsvNumber("0.7500", rate));
    EXPECT_DOUBLE_EQ(rate, 0.75);
    for (const char* bad : {"", " 4", "4 ", "4x", "x"})
        EXPECT_FALSE(base::ParseCsvNumber(bad, whole)) << bad;
}
