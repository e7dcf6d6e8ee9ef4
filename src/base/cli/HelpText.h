// HelpText: the layout of a program's help — words wrapped to the terminal's usual width, and
// two columns of names and what they mean.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace base::cli {

class HelpText {
  public:
    static constexpr std::size_t Width = 80;

    // The words on lines of at most Width columns: the first line starts with `first`, the
    // others with as many spaces.
    void Words(const std::vector<std::string>& words, const std::string& first);
    // Text wrapped at `indent` spaces; each line of it starts a new paragraph line.
    void Paragraph(const std::string& text, std::size_t indent);
    // Names at `indent`, each meaning beside it (below it when the name is long).
    void Columns(const std::vector<std::pair<std::string, std::string>>& rows, std::size_t indent);
    void Blank() { text_ += "\n"; }
    void Raw(const std::string& text) { text_ += text; }

    const std::string& str() const { return text_; }

  private:
    void Wrapped(const std::vector<std::string>& words, const std::string& first,
                 std::size_t indent);

    std::string text_;
};

} // namespace base::cli
