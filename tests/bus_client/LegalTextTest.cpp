// Legal documents from the server are untrusted: the cleaning rules, the rich text they make,
// and a hostile document rendered into a column.
#include <gtest/gtest.h>

#include <chrono>

#include "bus/login/LegalDocumentRenderer.h"
#include "bus/login/LegalText.h"
#include "host/engine/Engine.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/RichText.h"
#include "host/ui/text/Text.h"

using namespace Bus;
using namespace Bus::LegalText;

// Each pair is raw server text and the text a reader should get. Tags vanish, but paragraph ends
// and line breaks become newlines and list items gain "- ". Spaces around a line go, CR LF and a
// lone CR both become LF, and a longer run of newlines shrinks to one blank line. An entity the
// cleaner does not know, or a bare "&", stays as written.
TEST(LegalText, RawTextNormalization) {
    struct Case {
        std::string in, out;
    };
    // In "1 < 2 and <> stays" the tag runs from the first "<" to the first ">", so "< 2 and <>"
    // goes as one piece and the spaces on either side of it remain: "1", two spaces, "stays".
    const Case cases[] = {
        {"Hello&nbsp;world<br>next", "Hello world\nnext"},
        {"<p>One</p><p>Two</p>", "One\nTwo"},
        {"<p>One</p>\n\n<p>Two</p>", "One\n\nTwo"},
        {"<UL><LI>a</LI><li >b</ li></ul>", "- a\n\n- b"},
        {"  a  \n\t  b\n\n\n\n\nc  ", "a\nb\n\nc"},
        {"x\r\ny\rz", "x\ny\nz"},
        {"&amp;&#39;&#x41;&unknown; &", "&'A&unknown; &"},
        {"a <b>bold</b> <script>alert(1)</script>", "a bold alert(1)"},
        {"1 < 2 and <> stays", "1  stays"}, // HTML-like: "<…>" is a tag
        // Encoded brackets are text, not tags: decoded only after the tags are gone.
        {"1 &lt; 2 and 3 &gt; 2", "1 < 2 and 3 > 2"},
        {"a <br/> b", "a\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeLegalText(c.in), c.out) << c.in;
    // The input is optional, and an absent text must read as an empty one rather than fail.
    EXPECT_EQ(NormalizeLegalText(std::nullopt), "");
}

// Display text is for a single line, so a line break becomes one space and runs of spaces
// collapse. A removed tag leaves no gap ("TermsOfUse"). An unclosed "<" takes the rest of the
// string with it, where NormalizeLegalText keeps such text.
TEST(LegalText, DisplayTextAndEscaping) {
    EXPECT_EQ(SanitizeDisplayText(std::string("Terms<b>Of</b>Use")), "TermsOfUse");
    EXPECT_EQ(SanitizeDisplayText(std::string("Line\r\nnext")), "Line next");
    EXPECT_EQ(SanitizeDisplayText(std::string("Hello <world")), "Hello");
    EXPECT_EQ(SanitizeDisplayText(std::string("a > b  &amp;   c")), "a b & c");
    EXPECT_EQ(EscapeRichText("<b>"), "&lt;b&gt;");
    EXPECT_EQ(EscapeRichText(""), "");
}

// The tags come from the run's flags and link, never from its text: colour wraps bold, and each
// run closes its own tags before the next begins. The link address does not appear in the result,
// and the "<i>" inside the second text comes out escaped while the real one comes from the italic
// flag.
TEST(LegalText, RunsBecomeOurOwnBalancedTags) {
    LoginLegalInlineRunData link;
    link.text = "terms";
    link.bold = true;
    link.link = "https://example.test";
    LoginLegalInlineRunData plain;
    plain.text = " and <i>more";
    plain.italic = true;
    EXPECT_EQ(BuildRichTextFromRuns({link, plain}),
              "<color=#1A73E8><b>terms</b></color><i> and &lt;i&gt;more</i>");
}

// The built text is parsed back with the parser for rich text, so the check is on what would take
// effect on screen and not on how the string looks. The closing tags with no opener are there
// because they could otherwise end a style the builder had opened.
TEST(LegalText, HostileMarkupNeverActsAsATag) {
    LoginLegalBlockData block;
    LoginLegalInlineRunData run;
    run.text = "<size=400>huge</size><color=#FF0000>red</b></i><b>";
    block.runs = std::vector<LoginLegalInlineRunData>{run};
    for (const auto& styled : host::ui::RichText::Parse(BuildBlockText(&block))) {
        EXPECT_FALSE(styled.size) << styled.text;
        EXPECT_FALSE(styled.color) << styled.text;
        EXPECT_FALSE(styled.bold) << styled.text;
    }
    // A "<" with a megabyte behind it and no ">": linear work, the text is kept, escaped.
    std::string flood = "<" + std::string(1 << 20, 'a');
    // The steady clock is used because a change of the wall clock cannot disturb the measurement.
    // The bound is loose on purpose: linear work on about a million characters fits easily, while
    // work growing with the square of the length would need some 10^12 steps and overrun it.
    auto begin = std::chrono::steady_clock::now();
    std::string cleaned = NormalizeLegalText(flood);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    EXPECT_EQ(cleaned.size(), flood.size());
    EXPECT_EQ(EscapeRichText(cleaned).substr(0, 5), "&lt;a");
}

namespace {

// Member order matters: the engine is constructed first, then the canvas, then the scroll view,
// whose initializer uses the canvas pointer. The two pointers are plain ones and Column does not
// delete them.
struct Column {
    host::Engine engine;
    host::GameObject* canvas = host::ui::Ui::Canvas("Popup", 10).object();
    host::GameObject* content =
        host::ui::Ui::ScrollView(canvas, "ScrollView", host::ui::Placement::Fill())
            ->content->gameObject();
    // Looks at direct children only and keeps their order, so an index here matches the order on
    // screen. Children without a Text, such as a divider, are skipped, which is why the tests
    // count children separately.
    std::vector<host::ui::Text*> Texts() const {
        std::vector<host::ui::Text*> out;
        for (host::Transform* child : content->transform()->children())
            if (auto* text = child->gameObject()->GetComponent<host::ui::Text>())
                out.push_back(text);
        return out;
    }
};

// A null text leaves the field unset, which is how the list and divider blocks are made; an empty
// string would set it.
LoginLegalBlockData Block(const char* type, const char* text, int level = 1) {
    LoginLegalBlockData block;
    block.type = type;
    if (text) block.text = text;
    block.level = level;
    return block;
}

} // namespace

// Six blocks become seven children: two headings, a plain paragraph, a quote, a divider and two
// list items. The type is matched whatever its case ("HEADING"), a block with an empty type
// renders as plain text, and an ordered list numbers its items from 1.
TEST(LegalDocumentRenderer, BlocksRenderWithTheirStyles) {
    Column c;
    LoginLegalDocumentData document;
    LoginLegalBlockData list = Block("list", nullptr);
    list.ordered = true;
    LoginLegalListItemData first, second;
    first.text = "first";
    second.text = "second";
    list.items = std::vector<LoginLegalListItemData>{first, second};
    document.blocks = std::vector<LoginLegalBlockData>{
        Block("HEADING", "Title", 1), Block("heading", "Small", 3), Block("", "a < b"),
        Block("quote", "quoted"),     Block("divider", nullptr),    list};
    LegalDocumentRenderer(c.content, "Arial.ttf").Render(&document);
    auto texts = c.Texts();
    // This has to stop the test on a mismatch, since the lines below index up to texts[5].
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0]->fontSize, 28);
    EXPECT_EQ(texts[0]->fontStyle, host::ui::FontStyle::Bold);
    EXPECT_EQ(texts[1]->fontSize, 20);
    EXPECT_EQ(texts[2]->text, "a &lt; b");
    EXPECT_EQ(texts[3]->fontStyle, host::ui::FontStyle::Italic);
    EXPECT_EQ(texts[4]->text, "1. first");
    EXPECT_EQ(texts[5]->text, "2. second");
    EXPECT_EQ(c.content->transform()->childCount(), 7) << "and one divider";
}

// A block list that yields nothing to show counts as no blocks at all, so raw_text is used. The
// raw text is normalized first and then split at blank lines: the newline between One and Two
// stays inside one element, and only the gap before Three starts a second.
TEST(LegalDocumentRenderer, EmptyListFallsBackToRawTextSplitAtBlankLines) {
    Column c;
    LoginLegalDocumentData document;
    document.blocks = std::vector<LoginLegalBlockData>{Block("list", nullptr)};
    document.raw_text = "<p>One</p><p>Two</p>\n\n<p>Three &amp; four</p>";
    LegalDocumentRenderer(c.content, "Arial.ttf").Render(&document);
    auto texts = c.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "One\nTwo");
    EXPECT_EQ(texts[1]->text, "Three & four");
}

// The limits cover the document itself, and the note comes on top of them. That is why one more
// element than MaxElements is accepted, and why the character count has 100 to spare for the
// note's own text.
TEST(LegalDocumentRenderer, AHugeDocumentIsCutWithAVisibleNote) {
    Column c;
    LoginLegalDocumentData document;
    std::string raw;
    for (int i = 0; i < 5000; ++i)
        raw += "Paragraph " + std::to_string(i) + " of a very long policy.\n\n";
    document.raw_text = raw;
    LegalDocumentRenderer renderer(c.content, "Arial.ttf");
    renderer.Render(&document);
    EXPECT_TRUE(renderer.Truncated());
    auto texts = c.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_LE(texts.size(), LegalDocumentRenderer::MaxElements + 1);
    EXPECT_EQ(texts.back()->text, LegalDocumentRenderer::TruncatedNote);
    size_t shown = 0;
    for (auto* text : texts)
        shown += text->text.size();
    EXPECT_LE(shown, LegalDocumentRenderer::MaxCharacters + 100);
}
