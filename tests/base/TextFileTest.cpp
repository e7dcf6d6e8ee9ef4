/*
 * Reads files of 8, 0 and 9 bytes, an endless device, a missing path and a folder under a limit of
 * 8 bytes, and expects either the whole text or the reason for refusing it.
 */
#include <gtest/gtest.h>

#include "base/TextFile.h"
#include "host/TempDir.h"

using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(TextFile, ReadsStopPastTheLimitAndSayWhy) {
    TempDir dir;
    WriteBytes(dir / "small.txt", "12345678");
    // One byte over the limit, while small.txt fills it exactly and must still be read.
    WriteBytes(dir / "large.txt", std::string(9, 'x'));
    WriteBytes(dir / "empty.txt", "");
    struct Case {
        std::filesystem::path file;
        std::optional<std::string> text;
        std::string fault;
    };
    const Case cases[] = {
        {dir / "small.txt", "12345678", ""},
        {dir / "empty.txt", "", ""},
        {dir / "large.txt", std::nullopt, "the text is 9 bytes, more than the limit of 8"},
        // A device that never ends is read only as far as the limit.
        {"/dev/zero", std::nullopt, "the text goes on past the limit of 8 bytes"},
        {dir / "missing.txt", std::nullopt, "cannot be read"},
        {dir.path(), std::nullopt, "cannot be read"}, // a folder
    };
    for (const Case& c : cases) {
        std::string fault;
        // A good read must leave fault empty.
        EXPECT_EQ(base::ReadTextFile(c.file, 8, &fault), c.text) << c.file;
        EXPECT_EQ(fault, c.fault) << c.file;
    }
}
