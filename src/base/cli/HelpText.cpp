/*
 * Lays out help text by appending finished lines to one string. Words, Paragraph and Columns
 * differ in how they split their input and which prefix and indent they choose, while Wrapped
 * breaks the lines for all three. Widths are counted in bytes, so columns line up for ASCII text.
 */
#include "base/cli/HelpText.h"

#include <algorithm>
#include <sstream>

namespace base::cli {

namespace {

constexpr std::size_t WidestNameColumn = 24;

void TrimEnd(std::string& line) {
    // On a line of spaces alone the search returns npos, and npos + 1 wraps to 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

void HelpText::Wrapped(const std::vector<std::string>& words, const std::string& first,
                       std::size_t indent) {
    std::string line = first;
    bool empty = true;
    for (const std::string& word : words) {
        // The first word on a line is placed whatever its length, so one longer than Width
        // overruns the margin and does not leave a blank line before it.
        if (!empty && line.size() + 1 + word.size() > Width) {
            TrimEnd(line);
            text_ += line + "\n";
            line = std::string(indent, ' ');
            empty = true;
        }
        line += (empty ? "" : " ") + word;
        empty = false;
    }
    // This runs even without words, so an empty line in a paragraph is kept and a row with no
    // meaning still shows its name.
    TrimEnd(line);
    text_ += line + "\n";
}

void HelpText::Words(const std::vector<std::string>& words, const std::string& first) {
    Wrapped(words, first, first.size());
}

void HelpText::Paragraph(const std::string& text, std::size_t indent) {
    for (const std::string& line : SplitLines(text))
        Wrapped(SplitWords(line), std::string(indent, ' '), indent);
}

void HelpText::Columns(const std::vector<std::pair<std::string, std::string>>& rows,
                       std::size_t indent) {
    std::size_t widest = 0;
    // A name over the limit does not push the meanings of the other rows to the right.
    for (const auto& row : rows)
        if (row.first.size() <= WidestNameColumn) widest = std::max(widest, row.first.size());
    const std::size_t column = indent + widest + 2;
    for (const auto& [name, meaning] : rows) {
        std::string first = std::string(indent, ' ') + name;
        // With indent 2 and widest 10 the meanings start at column 14. A name of 30 characters
        // gives 32 + 2 > 14, so it gets its own line and its meaning starts on the next one, in
        // the same column.
        if (first.size() + 2 > column) {
            text_ += first + "\n";
            first.clear();
        }
        first.resize(column, ' ');
        Wrapped(SplitWords(meaning), first, column);
    }
}

} // namespace base::cli
