/*
 * Fills a column with one object per text block or divider, while Add and AddDivider charge each
 * against a shared budget of text length and element count. Render clears the column, passes the
 * blocks on by type, and falls back to the raw text when none of them counts as rendered. Once the
 * budget is spent, a note is added, HasRoom stays false and further blocks are left out until the
 * next Clear. Text must reach Add already escaped, since it is shown as rich text.
 */
#include "bus/login/LegalDocumentRenderer.h"

#include <algorithm>

#include "bus/login/LegalText.h"
#include "bus/login/LoginGateway.h"
#include "host/engine/Engine.h"
#include "host/ui/layout/LayoutElement.h"
#include "host/ui/layout/LayoutRebuilder.h"
#include "host/ui/text/RichText.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"

namespace Bus {

namespace {

constexpr const char* Bullet = "\xE2\x80\xA2";

void AnchorAcrossTop(host::ui::RectTransform* rect, float height) {
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, height});
}

} // namespace

LegalDocumentRenderer::LegalDocumentRenderer(host::GameObject* column, std::string font)
    : column_(column), font_(std::move(font)) {}

void LegalDocumentRenderer::Clear() {
    characters_ = elements_ = 0;
    truncated_ = false;
    if (!column_) return;
    const auto children = column_->transform()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        column_->engine().Destroy((*it)->gameObject());
}

bool LegalDocumentRenderer::HasRoom() const {
    return !truncated_ && characters_ < MaxCharacters && elements_ < MaxElements;
}

void LegalDocumentRenderer::AddTruncatedNote() {
    if (truncated_) return;
    // Set before Add is called: it lets the note past the used-up budget and makes the
    // AddTruncatedNote calls inside Add return at once, which would otherwise recurse.
    truncated_ = true;
    Add(LegalText::EscapeRichText(TruncatedNote), 20, false, true, LoginGatewayColors::SecondaryInk,
        12);
}

bool LegalDocumentRenderer::Add(const std::string& richText, int fontSize, bool bold, bool italic,
                                host::Color color, float bottomSpacing) {
    if (!column_) return false;
    if (!HasRoom() && !truncated_) {
        AddTruncatedNote();
        return false;
    }
    std::string shown = richText;
    // The budget counts bytes, tags included. With 59,990 used, a text of 25 bytes has room for
    // 10, so it loses its styling tags first and is then shortened.
    if (!truncated_ && characters_ + shown.size() > MaxCharacters) {
        // Cut at a character boundary, outside any of our own tags: plain text only.
        size_t room = MaxCharacters - characters_;
        shown = LegalText::EscapeRichText(host::ui::RichText::Strip(shown));
        shown.resize(std::min(shown.size(), room));
        // Drops trailing UTF-8 continuation bytes and then the lead byte, so no broken character
        // stays at the end. A last character of several bytes goes even when it was whole; one of
        // a single byte stays.
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
        size_t amp = shown.rfind('&');
        if (amp != std::string::npos && shown.find(';', amp) == std::string::npos)
            shown.resize(amp); // no half "&lt;"
    }
    characters_ += shown.size();
    ++elements_;
    auto* block = host::GameObject::Create("TextBlock", column_->transform());
    AnchorAcrossTop(host::ui::RectTransform::Of(block), 0);
    auto* text = block->AddComponent<host::ui::Text>();
    text->text = shown;
    text->font = font_;
    text->fontSize = fontSize;
    text->fontStyle = bold && italic ? host::ui::FontStyle::BoldAndItalic
                      : bold         ? host::ui::FontStyle::Bold
                      : italic       ? host::ui::FontStyle::Italic
                                     : host::ui::FontStyle::Normal;
    text->color = color;
    text->supportRichText = true;
    text->alignment = host::ui::TextAnchor::UpperLeft;
    text->horizontalOverflow = host::ui::HorizontalWrapMode::Wrap;
    text->verticalOverflow = host::ui::VerticalWrapMode::Overflow;
    text->lineSpacing = 1.24f;
    text->raycastTarget = false;
    auto* size = block->AddComponent<host::ui::LayoutElement>();
    size->minHeight = float(fontSize) + bottomSpacing;
    // After a cut the text is shorter than what came in, because that was longer than the room
    // left. The result false tells RenderList to stop.
    if (shown.size() < richText.size()) AddTruncatedNote();
    return !truncated_;
}

void LegalDocumentRenderer::AddDivider() {
    if (!column_ || !HasRoom()) return;
    ++elements_;
    auto* divider = host::GameObject::Create("Divider", column_->transform());
    AnchorAcrossTop(host::ui::RectTransform::Of(divider), 1);
    auto* size = divider->AddComponent<host::ui::LayoutElement>();
    size->preferredHeight = size->minHeight = 20;
    divider->AddComponent<host::ui::Image>()->color = {0.09f, 0.11f, 0.15f, 0.12f};
}

// A list with items counts as rendered even if their texts are empty. One with only a text becomes
// a single item, and one with neither returns false, which leaves the way open for the raw text.
bool LegalDocumentRenderer::RenderList(const LoginLegalBlockData& block) {
    const auto& ink = LoginGatewayColors::Ink;
    if (block.items && !block.items->empty()) {
        int number = 0;
        for (const LoginLegalListItemData& item : *block.items) {
            ++number;
            std::string text = LegalText::BuildListItemText(&item);
            // An item that brings its own bullet gets no second one.
            std::string prefix = block.ordered              ? std::to_string(number) + ". "
                                 : text.starts_with(Bullet) ? ""
                                                            : std::string(Bullet) + " ";
            if (!Add(prefix + text, 20, false, false, ink, 10)) break;
        }
        return true;
    }
    if (IsNullOrEmpty(block.text)) return false;
    std::string prefix = block.ordered ? "1. " : std::string(Bullet) + " ";
    Add(prefix + LegalText::EscapeRichText(LegalText::NormalizeLegalText(block.text)), 20, false,
        false, ink, 10);
    return true;
}

// Type names are compared in lower case, and a missing or unknown type is drawn as a paragraph.
// Apart from an empty list, every block counts as rendered.
bool LegalDocumentRenderer::RenderBlock(const LoginLegalBlockData& block) {
    std::string type = LegalText::ToLowerAscii(StrOrEmpty(block.type));
    if (type.empty()) type = "paragraph";
    if (type == "list") return RenderList(block);
    if (type == "divider") {
        AddDivider();
        return true;
    }
    std::string text = LegalText::BuildBlockText(&block);
    if (type == "heading") {
        int size = block.level == 1 ? 28 : block.level == 2 ? 24 : 20;
        Add(text, size, true, false, LoginGatewayColors::Ink, 16);
    } else if (type == "quote") {
        Add(text, 20, false, true, LoginGatewayColors::SecondaryInk, 12);
    } else {
        Add(text, 20, false, false, LoginGatewayColors::Ink, 12);
    }
    return true;
}

void LegalDocumentRenderer::RenderRawText(const NullableString& rawText) {
    NullableString bounded = rawText;
    bool cut = false;
    // Normalizing costs time in proportion to the input: bound it first.
    if (bounded && bounded->size() > MaxCharacters * 4) {
        bounded->resize(MaxCharacters * 4);
        cut = true;
    }
    std::string text = LegalText::NormalizeLegalText(bounded);
    size_t start = 0;
    // NormalizeLegalText leaves at most two breaks in a row, so a blank line is exactly one
    // separator: "A\n\nB" is split at 1 into "A" and, from 3, "B".
    while (start <= text.size() && HasRoom()) {
        size_t end = text.find("\n\n", start);
        std::string part =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!LegalText::IsBlank(part))
            Add(LegalText::EscapeRichText(LegalText::Trim(part)), 20, false, false,
                LoginGatewayColors::Ink, 12);
        if (end == std::string::npos) break;
        start = end + 2;
    }
    // Covers a shortened input and a budget that ran out between parts; if Add has already placed
    // the note, the call does nothing more.
    if (cut || (!HasRoom() && !truncated_)) AddTruncatedNote();
}

void LegalDocumentRenderer::Render(const LoginLegalDocumentData* document) {
    Clear();
    if (!document || !column_) return;
    bool rendered = false;
    if (document->blocks && !document->blocks->empty()) {
        for (const LoginLegalBlockData& block : *document->blocks) {
            if (!HasRoom()) {
                AddTruncatedNote();
                break;
            }
            // RenderBlock stands on the left of ||, so it runs for every block reached; the other
            // way round, the blocks after the first rendered one would be skipped.
            rendered = RenderBlock(block) || rendered;
        }
    }
    if (!rendered) {
        Clear();
        RenderRawText(document->raw_text);
    }
    host::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(host::ui::RectTransform::Of(column_));
}

} // namespace Bus
