// A legal document as a server's folder may hold it (typographic quotes, dashes, bullets, tabs,
// carriage returns, no-break and zero-width spaces, soft hyphens, byte-order marks, character
// references, upright and italic runs), opened in the sign-in screen's legal popup and laid
// out with the window's font: every character drawn must have a glyph in the face it is drawn
// in, none may come out as the replacement character, and the characters meant must be there.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bus/login/LoginGateway.h"
#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/sdl/SdlFontMetrics.h"
#include "host/sdl/SdlText.h"
#include "host/ui/UiSystem.h"
#include "host/ui/text/DisplayableText.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "wire/LegalRecords.h"
#include "wire/Record.h"

namespace {

// JSON escapes carry the controls; the other characters are plain UTF-8 in the file.
const char* const Document = R"({
  "title": "Terms \u201cof\u201d Service",
  "version": "7",
  "blocks": [
    { "type": "heading", "level": 1, "text": "1.\tYour account \u2014 the basics" },
    { "type": "paragraph", "runs": [
      { "text": "Line one\r\nline two\rline three\u2028line four. " },
      { "text": "“Quoted” — ‘single’ … €5 ™ naïve café", "bold": true }
    ] },
    { "type": "quote", "text": "An italic quote with Arabic ؟ and a tab\there" },
    { "type": "paragraph", "text": "soft\u00adhyphen zero\u200bwidth no\u00a0break \ufeffmark &eacute;t&eacute; &#146;s &#8217;s&nbsp;end" },
    { "type": "list", "ordered": false, "items": [
      { "text": "\u2022 bullet\titem" }, { "text": "\u0007bell and \u0085next line" } ] }
  ]
})";

// What a reader must find, in the order it is written.
const char* const Expected[] = {
    "Your account \u2014 the basics",
    "Line one",
    "line two",
    "line three",
    "line four.",
    "\u201cQuoted\u201d \u2014 \u2018single\u2019 \u2026 \u20ac5 \u2122 na\u00efve caf\u00e9",
    "\u061f",
    "softhyphen",
    "zerowidth",
    "no break",
    "\u00e9t\u00e9",
    "\u2019s",
    "\u2019s end",
    "bullet item",
    "bell and next line",
};

class LegalGlyphs : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.SetAssetRoot(TANGLE_ASSET_DIR);
        engine.MakeCurrent();
        host::Screen::SetSize(540, 960);
        fonts =
            std::make_unique<host::sdl::SdlText>(std::filesystem::path(TANGLE_ASSET_DIR) / "Fonts");
        ASSERT_TRUE(fonts->available());
        host::ui::UiSystem::Of(engine).SetFontMetrics(
            std::make_shared<host::sdl::SdlFontMetrics>(*fonts));
    }

    host::Engine engine;
    std::unique_ptr<host::sdl::SdlText> fonts;
};

TEST_F(LegalGlyphs, EveryCharacterOfAServedDocumentIsDrawnWithAGlyphOfItsOwn) {
    auto read = Bus::ReadJson<Bus::LoginLegalDocumentData>(Document);
    ASSERT_FALSE(read.Failed()) << read.error;
    Bus::LoginLegalDocumentData terms = *read.value;
    terms.document_type = "terms_of_service";
    auto bundle = std::make_shared<Bus::LoginLegalBundleResponseData>();
    bundle->policy_set_id = "set-1";
    bundle->documents = std::vector<std::optional<Bus::LoginLegalDocumentData>>{terms};
    Bus::LoginGateway* gateway = Bus::LoginGateway::EnsureInstance();
    gateway->SetLegalBundle(bundle);
    gateway->Show({}, "");
    gateway->OnClickTerms();
    engine.Step(1 / 60.f);
    ASSERT_TRUE(gateway->IsLegalPopupOpen());

    std::string shown;
    int texts = 0;
    for (auto* text : gateway->legalPopupContentRoot->GetComponentsInChildren<host::ui::Text>()) {
        ++texts;
        const float scale =
            text->gameObject()->GetComponentInParent<host::ui::Canvas>()->scaleFactor();
        for (const host::ui::TextLine& line : text->layout().lines) {
            for (const host::ui::PlacedRun& run : line.runs) {
                const int pixels = int(std::lround(float(run.face.size) * scale));
                EXPECT_TRUE(fonts->HasGlyphs(run.text, pixels, run.face.bold, run.face.italic))
                    << "drawn with a missing glyph (a box): \"" << run.text << "\"";
                EXPECT_EQ(host::ui::CodePoints(run.text).find(U'\uFFFD'), std::u32string::npos)
                    << "a replacement character in \"" << run.text << "\"";
                shown += run.text;
            }
            shown += ' ';
        }
        shown += '\n';
    }
    EXPECT_GE(texts, 5) << "heading, paragraphs, quote and list items are drawn";
    size_t at = 0;
    for (const char* part : Expected) {
        const size_t found = shown.find(part, at);
        EXPECT_NE(found, std::string::npos) << "\"" << part << "\" not shown in:\n" << shown;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(shown.find("\u2022 \u2022"), std::string::npos)
        << "an item's own bullet is not doubled";
    const std::string title = gateway->legalPopupTitleText->text;
    EXPECT_TRUE(fonts->HasGlyphs(title, 30, true, false)) << title;
}

} // namespace
