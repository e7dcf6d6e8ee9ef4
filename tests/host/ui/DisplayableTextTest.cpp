/*
 * Checks how text from outside is cleaned before it is drawn: a table of inputs goes through
 * DisplayableText alone, and one test lays a string out with LayOutText to see that the layout
 * applies the same rules.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/ui/text/DisplayableText.h"
#include "host/ui/text/TextLayout.h"

using namespace host::ui;

namespace {

struct Case {
    const char* what;
    // A \x escape swallows every hex digit after it, so a bad byte followed by a letter such as b
    // needs its literal split in two.
    std::string in, shown;
};

// What arrives from outside, and what the font is given to draw.
const Case Cases[] = {
    {"a tab becomes a space", "1.\tTerms", "1. Terms"},
    {"CR LF, a lone CR and the separators break the line", "a\r\nb\rc\u2028d\u2029e",
     "a\nb\nc\nd\ne"},
    {"controls go", "\abell\x1b[0m \u0085next \x7f", "bell[0m next "},
    {"invisible format characters go", "soft\u00adhyphen zero\u200bwidth \ufeffmark \u202eltr",
     "softhyphen zerowidth mark ltr"},
    {"what the font draws stays", "“Quoted” — café € ™ • ؟ 😀", "“Quoted” — café € ™ • ؟ 😀"},
    {"a run of bad bytes is one replacement character",
     "a\xff\xfe"
     "b\xc3",
     "a\uFFFDb\uFFFD"},
    {"an overlong form or a surrogate is not read as a character", "<\xc0\xbc>\xed\xa0\x80!",
     "<\uFFFD>\uFFFD!"},
};

class Displayable : public ::testing::TestWithParam<Case> {};

TEST_P(Displayable, TextIsGivenToTheFontAsItCanDrawIt) {
    EXPECT_EQ(DisplayableText(GetParam().in), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Displayable, ::testing::ValuesIn(Cases));

TEST(Displayable, TheLayoutDrawsTabsAndLineEndsAsSpacesAndBreaks) {
    const FixedAdvanceMetrics metrics;
    TextSettings s;
    s.fontSize = 20;
    // The box is far wider than the words, so the second line can come only from the CR LF, which
    // has to count as one break.
    TextLayout layout = LayOutText("one\ttwo\r\nthree", s, {1000, 1000}, metrics);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.VisibleText(), "one two\nthree");
}

} // namespace
