// LegalDocumentRenderer: turns one legal document from the game server into a column of text
// elements (and dividers) with rich-text styling: structured blocks (headings, paragraphs,
// quotes, lists, dividers) when the document has any that render, else its raw text split at
// blank lines. Server text is untrusted (LegalText.h): it never acts as markup, and a document
// beyond MaxCharacters or MaxElements is cut with a visible note at the end.
#pragma once

#include <string>

#include "host/objects/GameObject.h"
#include "wire/LegalRecords.h"

namespace Bus {

class LegalDocumentRenderer {
  public:
    static constexpr size_t MaxCharacters = 60000;
    static constexpr size_t MaxElements = 300;
    static constexpr const char* TruncatedNote = "This document is too long to show here in full.";

    // column: the popup's content column; font: the font of every element.
    LegalDocumentRenderer(host::GameObject* column, std::string font);

    // Clears the column, then renders the document (nothing for a missing one).
    void Render(const LoginLegalDocumentData* document);
    void Clear();
    bool Truncated() const { return truncated_; }

  private:
    bool RenderBlock(const LoginLegalBlockData& block);
    bool RenderList(const LoginLegalBlockData& block);
    void RenderRawText(const NullableString& rawText);
    // False once the document has used up its budget.
    bool Add(const std::string& richText, int fontSize, bool bold, bool italic, host::Color color,
             float bottomSpacing);
    void AddDivider();
    void AddTruncatedNote();
    bool HasRoom() const;

    host::GameObject* column_;
    std::string font_;
    size_t characters_ = 0;
    size_t elements_ = 0;
    bool truncated_ = false;
};

} // namespace Bus
