/*
 * Checks rich-text parsing, line layout and the Text component against fixed glyph metrics, so
 * that expected numbers can be worked out by hand. The layout tests fill a TextSettings, pass it
 * through Lay, and compare either the strings gathered by Lines or the positions and sizes in the
 * result. The last two tests build a label in a UiWorld instead, where the metrics come from the
 * engine's UiSystem and the label measures itself with them.
 */
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "host/ui/UiSystem.h"
#include "host/ui/text/RichText.h"
#include "host/ui/text/Text.h"
#include "host/ui/text/TextLayout.h"

using namespace host;
using namespace host::ui;
using uitest::UiWorld;

namespace {

// Headless metrics: a code point advances size / 2, a line is 1.2 × size.
const FixedAdvanceMetrics metrics;

// Binds the shared metrics, so a result depends only on the text, the settings and the rectangle
// given here.
TextLayout Lay(const std::string& text, TextSettings s, Vec2 size) {
    return LayOutText(text, s, size, metrics);
}

TextSettings Size20() {
    TextSettings s;
    s.fontSize = 20; // 10 units a character, 24 a line
    return s;
}

// Joins the runs of a line without a separator, so a line compares as plain text however its
// styles split it. Positions and faces are lost; tests that need them read the runs directly.
std::vector<std::string> Lines(const TextLayout& l) {
    std::vector<std::string> out;
    for (const TextLine& line : l.lines) {
        std::string s;
        for (const PlacedRun& r : line.runs)
            s += r.text;
        out.push_back(s);
    }
    return out;
}

} // namespace

TEST(RichText, ParsesTagsIntoStyledRuns) {
    auto runs =
        RichText::Parse("a<b>bold <i>both</i></b> <color=#1A73E8>link</color><size=30>L</size>");
    // The space between the closing b and the color tag is a run of its own, which makes six. The
    // check is fatal because the lines below index up to runs[5].
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[1].text, "bold ");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_FALSE(runs[1].italic);
    EXPECT_EQ(runs[2].text, "both");
    // An inner tag adds to the style around it: the i run keeps the bold of the b that encloses
    // it.
    EXPECT_TRUE(runs[2].bold && runs[2].italic);
    EXPECT_EQ(runs[3].text, " ");
    EXPECT_FALSE(runs[3].bold);
    EXPECT_EQ(runs[4].text, "link");
    ASSERT_TRUE(runs[4].color);
    EXPECT_NEAR(runs[4].color->r, 0x1A / 255.f, 1e-4f);
    EXPECT_NEAR(runs[4].color->g, 0x73 / 255.f, 1e-4f);
    EXPECT_NEAR(runs[4].color->b, 0xE8 / 255.f, 1e-4f);
    EXPECT_EQ(runs[5].size, 30);
}

TEST(RichText, KeepsWhatIsNotATagAsText) {
    struct Case {
        const char* markup;
        const char* shown;
    };
    // The first six cases come back unchanged: an entity, loose angle brackets, an unknown tag, a
    // closing tag without its opening, and two tags with unusable values, whose closing tags stay
    // too. In the last three the tags are taken out, across a line break, with eight hex digits,
    // and with an upper-case name closed in lower case.
    const Case cases[] = {
        {"a &lt; b", "a &lt; b"},
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"<u>x</u>", "<u>x</u>"},
        {"</b>x", "</b>x"},
        {"<color=nope>x</color>", "<color=nope>x</color>"},
        {"<size=0>x</size>", "<size=0>x</size>"},
        {"<b>line\nbreak</b>", "line\nbreak"},
        {"<color=#FF000080>half</color>", "half"},
        {"<COLOR=red>x</color>", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichText::Strip(c.markup), c.shown) << c.markup;
    auto alpha = RichText::Parse("<color=#FF000080>half</color>");
    ASSERT_TRUE(alpha[0].color);
    // The fourth pair of hex digits is the alpha: 0x80 is 128.
    EXPECT_NEAR(alpha[0].color->a, 128 / 255.f, 1e-4f);
}

TEST(TextLayout, WrapsAtWordsAndBreaksLongWords) {
    TextSettings s = Size20();
    // 100 units: ten characters a line.
    EXPECT_EQ(Lines(Lay("hello big world", s, {100, 500})),
              (std::vector<std::string>{"hello big", "world"}));
    // Fifteen characters without a space cannot break at a word, so the line is cut after the
    // tenth. Ten characters measure exactly 100, so a line as wide as the rectangle still fits.
    EXPECT_EQ(Lines(Lay("abcdefghijklmno", s, {100, 500})),
              (std::vector<std::string>{"abcdefghij", "klmno"}));
    EXPECT_EQ(Lines(Lay("one\ntwo", s, {100, 500})), (std::vector<std::string>{"one", "two"}));
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    auto one = Lay("hello big world", s, {100, 500});
    EXPECT_EQ(Lines(one), (std::vector<std::string>{"hello big world"}));
    // 15 characters × 10: the width reported is that of the text, not the 100 of the rectangle.
    EXPECT_FLOAT_EQ(one.width, 150);
}

TEST(TextLayout, AlignsLinesInTheRectangle) {
    TextSettings s = Size20();
    struct Case {
        TextAnchor anchor;
        float x, y;
    };
    // "abc" is 30 × 24 in a 100 × 100 rectangle.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},     {TextAnchor::MiddleCenter, 35, 38},
        {TextAnchor::LowerRight, 70, 76},  {TextAnchor::UpperCenter, 35, 0},
        {TextAnchor::LowerCenter, 35, 76}, {TextAnchor::MiddleLeft, 0, 38},
    };
    // The spare space is split by the anchor: centred, x is (100 - 30) / 2 = 35 and y is (100 -
    // 24) / 2 = 38; at the lower right they are the full 70 and 76. So y counts downwards from the
    // top edge.
    for (const Case& c : cases) {
        s.alignment = c.anchor;
        auto l = Lay("abc", s, {100, 100});
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_FLOAT_EQ(l.lines[0].x, c.x) << int(c.anchor);
        EXPECT_FLOAT_EQ(l.lines[0].y, c.y) << int(c.anchor);
    }
}

TEST(TextLayout, TruncatesLinesThatDoNotFitUnlessOverflowing) {
    TextSettings s = Size20();
    // Two lines take 48 of the 50 units; a third would need 72 and is dropped.
    auto cut = Lay("a\nb\nc", s, {100, 50});
    EXPECT_EQ(Lines(cut), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(cut.truncated);
    // The height still counts the dropped line, 3 × 24, so it tells what the whole text would
    // need.
    EXPECT_FLOAT_EQ(cut.height, 72);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(Lay("a\nb\nc", s, {100, 50}).lines.size(), 3u);
}

TEST(TextLayout, LineSpacingScalesLineHeight) {
    TextSettings s = Size20();
    s.lineSpacing = 1.5f;
    auto l = Lay("a\nb", s, {100, 500});
    // 24 × 1.5 = 36 for a line. The last line is scaled as well, hence 2 × 36 = 72 in all.
    EXPECT_FLOAT_EQ(l.lines[1].y, 36);
    EXPECT_FLOAT_EQ(l.height, 72);
}

TEST(TextLayout, EllipsisCutsAnOverlongLine) {
    TextSettings s = Size20();
    s.horizontalOverflow = HorizontalWrapMode::Ellipsis;
    auto l = Lay("abcdefghijklmnop", s, {100, 100});
    ASSERT_EQ(l.lines.size(), 1u);
    // Nine letters and the ellipsis make ten advances, exactly 100 units. The ellipsis is three
    // bytes in UTF-8 but one code point, so measuring bytes would cut too early.
    EXPECT_EQ(Lines(l)[0], "abcdefghi\xE2\x80\xA6");
    EXPECT_LE(l.lines[0].width, 100.f);
    EXPECT_TRUE(l.truncated);
    EXPECT_EQ(Lines(Lay("short", s, {100, 100}))[0], "short");
}

TEST(TextLayout, BestFitPicksTheLargestSizeThatFits) {
    TextSettings s;
    s.bestFit = true;
    s.minSize = 10;
    s.maxSize = 40;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    // 10 characters in 100 units: at most size 20 (10 × 10); 24 of height allows 20 too.
    EXPECT_EQ(Lay("abcdefghij", s, {100, 100}).fontSize, 20);
    // The width alone would allow 20; here the height decides, as size 16 would need 19.2.
    EXPECT_EQ(Lay("abcdefghij", s, {100, 18}).fontSize, 15); // 1.2 × 15 = 18
    EXPECT_EQ(Lay("ab", s, {1000, 1000}).fontSize, 40);      // capped at the maximum
    EXPECT_EQ(Lay("abcdefghij", s, {10, 10}).fontSize, 10);  // never below the minimum
    // Wrapped text may use more lines, but not break words.
    s.horizontalOverflow = HorizontalWrapMode::Wrap;
    auto wrapped = Lay("aaaa bbbb", s, {100, 100});
    // On one line the nine characters would be 180 wide at this size, so the text fits only by
    // breaking at the space.
    EXPECT_EQ(wrapped.fontSize, 40); // two lines of 4 characters: 80 wide, 96 tall
    EXPECT_EQ(wrapped.lines.size(), 2u);
}

TEST(TextLayout, BestFitThenEllipsisKeepsLongMessagesOnOneLine) {
    TextSettings s;
    s.bestFit = true;
    // At size 28 a character takes 14 units, so 700 units hold 50 of the 200. Even the smallest
    // size is too wide, and the ellipsis has to do the rest.
    s.minSize = 28;
    s.maxSize = 40;
    s.horizontalOverflow = HorizontalWrapMode::Ellipsis;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    auto l = Lay(std::string(200, 'x'), s, {700, 60});
    EXPECT_EQ(l.fontSize, 28);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_LE(l.lines[0].width, 700.f);
    EXPECT_NE(Lines(l)[0].find("\xE2\x80\xA6"), std::string::npos);
}

TEST(TextLayout, RichRunsKeepTheirStyleAndPosition) {
    TextSettings s = Size20();
    auto l = Lay("ab<b>cd</b><size=40>E</size>", s, {500, 500});
    ASSERT_EQ(l.lines.size(), 1u);
    const auto& runs = l.lines[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].face.bold);
    EXPECT_TRUE(runs[1].face.bold);
    // Two characters of 10 units come before this run, and four before the next. The size 40
    // letter advances 20, which brings the line to 60.
    EXPECT_FLOAT_EQ(runs[1].x, 20);
    EXPECT_EQ(runs[2].face.size, 40);
    EXPECT_FLOAT_EQ(runs[2].x, 40);
    EXPECT_FLOAT_EQ(l.lines[0].width, 60);
    EXPECT_FLOAT_EQ(l.lines[0].height, 48); // the tallest run sets the line
    s.richText = false;
    EXPECT_EQ(Lay("<b>x</b>", s, {500, 500}).VisibleText(), "<b>x</b>");
}

TEST(Text, PreferredSizeFollowsContentAndWidth) {
    UiWorld w;
    Text* t = Ui::Label(w.canvas, "Label", Placement::At({0.5f, 0.5f}, {100, 30}),
                        "hello big world", 20, TextAnchor::UpperLeft);
    // The preferred width ignores the label's 100 units and measures the text unwrapped, while the
    // preferred height below wraps at that width.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 150);
    EXPECT_FLOAT_EQ(t->preferredHeight(), 48); // wrapped in 100 units: two lines
    EXPECT_EQ(t->layout().lines.size(), 1u);   // shown truncated in its 30 units
    // No frame is stepped between the assignment and the reads, so the preferred size has to
    // follow the new text at once.
    t->text = "hi";
    EXPECT_FLOAT_EQ(t->preferredWidth(), 20);
    EXPECT_FLOAT_EQ(t->preferredHeight(), 24);
    t->rectTransform()->SetSizeDelta({10, 30});
    // In 10 units the four letters take a line each and the space takes none: 4 × 24 = 96.
    t->text = "hi hi";
    // One character a line: words too long for a line break between code points.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 96);
}

TEST(Text, UsesTheEnginesFontMetrics) {
    // Advances a full font size per byte, twice the default for ASCII text, so "abc" at 20
    // measures 60 instead of 30 and shows which metrics were used.
    struct Wide : FontMetrics {
        float Width(const FontFace& f, std::string_view s) const override {
            return float(s.size()) * float(f.size);
        }
        float LineHeight(const FontFace& f) const override { return float(f.size); }
    };
    UiWorld w;
    Text* t = Ui::Label(w.canvas, "Label", Placement::At({0.5f, 0.5f}, {100, 30}), "abc", 20);
    EXPECT_FLOAT_EQ(t->preferredWidth(), 30);
    UiSystem::Of(w.engine).SetFontMetrics(std::make_shared<Wide>());
    EXPECT_FLOAT_EQ(t->preferredWidth(), 60);
    // Null brings the default metrics back. The label itself is not touched around either switch,
    // so a width measured earlier must not be reused.
    UiSystem::Of(w.engine).SetFontMetrics(nullptr);
    EXPECT_FLOAT_EQ(t->preferredWidth(), 30);
}
