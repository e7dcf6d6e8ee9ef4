// RichText: the inline markup of text labels, parsed into styled runs.
//   <b>…</b>  <i>…</i>  <color=#RRGGBB>…</color>  <color=#RRGGBBAA>…</color>  <size=N>…</size>
// A tag that is not one of these, or a closing tag with nothing open, stays as literal text
// (so "&lt;" and a lone "<" show as written). Line breaks stay inside the runs' text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Math.h"

namespace host::ui {

struct StyledRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<Color> color; // none: the label's colour
    std::optional<int> size;    // none: the label's size
    bool operator==(const StyledRun&) const = default;
};

class RichText {
  public:
    // Runs of the markup; adjacent text of the same style is one run.
    static std::vector<StyledRun> Parse(const std::string& markup);
    // The text with every recognised tag removed.
    static std::string Strip(const std::string& markup);
};

} // namespace host::ui
