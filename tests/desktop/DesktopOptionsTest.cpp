/*
 * Feeds argument lists straight to the desktop program's option parser, without a program name in
 * front, and checks the returned options and error text. An accepted line must leave the error
 * empty, and a refused one must give a reason. The first test reads parsed values and defaults
 * back, while the second walks a table of bad lines.
 */
#include <gtest/gtest.h>

#include "app/desktop/DesktopOptions.h"

using namespace tangle::desktop;

TEST(DesktopOptions, ReadsShotAndPlayLines) {
    auto r = ParseDesktopOptions({"shot", "--out", "a.png", "--level-index", "7", "--taps",
                                  "0,1 2,3", "--seconds", "1.5", "--size", "600x800"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.out, "a.png");
    EXPECT_EQ(r.options.levelIndex, 7);
    // The count is asserted before taps[1] is indexed. "0,1 2,3" is one argument holding two taps
    // split at the space, so the second is x = 2, y = 3.
    ASSERT_EQ(r.options.taps.size(), 2u);
    EXPECT_EQ(r.options.taps[1].x, 2);
    EXPECT_EQ(r.options.taps[1].y, 3);
    EXPECT_FLOAT_EQ(r.options.seconds, 1.5f);
    EXPECT_EQ(r.options.width, 600);
    auto p = ParseDesktopOptions({"play", "--data-dir", "/tmp/x"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.dataDir, "/tmp/x");
    EXPECT_FALSE(p.options.serverDir) << "the server lives in the data folder unless told";
    EXPECT_EQ(ParseDesktopOptions({"play", "--server-dir", "/tmp/s"}).options.serverDir, "/tmp/s");
    EXPECT_FALSE(p.options.dev) << "the developer keys are off unless asked for";
    EXPECT_FALSE(p.options.verbose) << "warnings and errors only unless asked for";
    auto dev = ParseDesktopOptions({"play", "--dev", "--verbose"});
    ASSERT_EQ(dev.error, "");
    EXPECT_TRUE(dev.options.dev);
    EXPECT_TRUE(dev.options.verbose);
    EXPECT_NE(ParseDesktopOptions({"shot", "--out", "a.png", "--dev"}).error, "")
        << "pictures never take developer keys";
    EXPECT_TRUE(ParseDesktopOptions({"play", "--help"}).options.help);
}

TEST(DesktopOptions, RefusesBadLinesWithAReason) {
    struct Case {
        std::vector<std::string> args;
        // Searched for anywhere in the error, so the wording around it may change without breaking
        // the case.
        std::string reasonPart;
    };
    // Options belong to a command: --out is accepted after shot, but the last row expects it to be
    // unknown after play.
    const Case cases[] = {
        {{}, "a command is needed"},
        {{"fly"}, "unknown command"},
        {{"shot"}, "needs --out"},
        {{"shot", "--out"}, "--out needs a value"},
        {{"shot", "--out", "a.png", "--taps", "1;2"}, "--taps: expected taps as x,y"},
        {{"shot", "--out", "a.png", "--level-index", "-1"}, "--level-index"},
        {{"shot", "--out", "a.png", "--level-index", "1000000000"}, "from 0 to 9999"},
        {{"shot", "--out", "a.png", "--size", "10x10"}, "--size"},
        {{"shot", "--out", "a.png", "--seconds", "soon"}, "--seconds"},
        {{"play", "--out", "a.png"}, "unknown option"},
    };
    for (const Case& c : cases) {
        auto r = ParseDesktopOptions(c.args);
        EXPECT_NE(r.error.find(c.reasonPart), std::string::npos)
            << "for " << ::testing::PrintToString(c.args) << " got \"" << r.error << "\"";
    }
}
