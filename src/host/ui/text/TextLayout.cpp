#include "host/ui/text/TextLayout.h"

#include <algorithm>

#include "host/ui/text/DisplayableText.h"
#include "host/ui/text/RichText.h"

namespace host::ui {

// The result is the share of free space put before the text: 0, 0.5 or 1. An anchor value of 5
// gives 5 % 3 = 2 and so 1 here, and 5 / 3 = 1 and so 0.5 in VerticalAlignment.
float HorizontalAlignment(TextAnchor a) {
    return float(int(a) % 3) * 0.5f;
}
float VerticalAlignment(TextAnchor a) {
    return float(int(a) / 3) * 0.5f;
}

// Reflects the lines as laid out: a wrap adds a newline just as a break in the text does, ellipsis
// marks are included and dropped lines are missing.
std::string TextLayout::VisibleText() const {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        for (const PlacedRun& r : lines[i].runs)
            out += r.text;
    }
    return out;
}

namespace {

constexpr const char* EllipsisMark = "\xE2\x80\xA6"; // …
// Tolerance for rounding, so that text placed in a rectangle of exactly its measured width does
// not wrap or get cut.
constexpr float Slack = 1e-3f;

enum class PieceKind { Word, Space, Break };

struct Piece {
    PieceKind kind;
    std::string text;
    size_t run;
};

std::vector<Piece> Split(const std::vector<StyledRun>& runs) {
    std::vector<Piece> pieces;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& s = runs[r].text;
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] == '\n') {
                // Each newline is its own piece, so "a\n\nb" keeps an empty line in the middle.
                pieces.push_back({PieceKind::Break, "", r});
                ++i;
                continue;
            }
            bool space = s[i] == ' ' || s[i] == '\t';
            size_t j = i;
            while (j < s.size() && s[j] != '\n' && ((s[j] == ' ' || s[j] == '\t') == space))
                ++j;
            // A piece stays within one styled run, so it can be measured with a single face.
            pieces.push_back({space ? PieceKind::Space : PieceKind::Word, s.substr(i, j - i), r});
            i = j;
        }
    }
    return pieces;
}

class Builder {
  public:
    // Keeps references to the runs, settings and metrics, which must outlive the builder. The
    // first line is opened here, so line() is valid at once and empty text still yields one line.
    Builder(const std::vector<StyledRun>& runs, const TextSettings& s, int size, float maxWidth,
            const FontMetrics& m)
        : runs_(runs), settings_(s), size_(size), maxWidth_(maxWidth), metrics_(m) {
        lines_.emplace_back();
    }

    // An index past the last run gives the label's own face, which FinishLine relies on. Tags can
    // add bold or italic but not take away what the label's style sets.
    FontFace Face(size_t run) const {
        bool bold = settings_.fontStyle == FontStyle::Bold ||
                    settings_.fontStyle == FontStyle::BoldAndItalic;
        bool italic = settings_.fontStyle == FontStyle::Italic ||
                      settings_.fontStyle == FontStyle::BoldAndItalic;
        FontFace f{settings_.font, size_, bold, italic};
        if (run < runs_.size()) {
            const StyledRun& r = runs_[run];
            f.bold = f.bold || r.bold;
            f.italic = f.italic || r.italic;
            // A size tag is absolute: best fit changes size_ but leaves such a run as it is.
            if (r.size) f.size = *r.size;
        }
        return f;
    }

    void Add(const Piece& p) {
        bool wrap = settings_.horizontalOverflow == HorizontalWrapMode::Wrap;
        if (p.kind == PieceKind::Break) {
            NewLine(false);
            return;
        }
        float w = metrics_.Width(Face(p.run), p.text);
        if (wrap && p.kind == PieceKind::Space && wrappedStart_ && line().runs.empty()) return;
        if (wrap && p.kind == PieceKind::Word) {
            if (WidthWith(p) > maxWidth_ + Slack && HasWord(line())) NewLine(true);
            if (w > maxWidth_ + Slack) {
                AddBrokenWord(p);
                return;
            }
        }
        Append(p.text, p.run, w);
    }

    std::vector<TextLine> Finish() {
        for (TextLine& l : lines_)
            FinishLine(l);
        return std::move(lines_);
    }

    bool brokeWord() const { return brokeWord_; }

  private:
    TextLine& line() { return lines_.back(); }
    static bool HasWord(const TextLine& l) {
        for (const PlacedRun& r : l.runs)
            if (r.text.find_first_not_of(" \t") != std::string::npos) return true;
        return false;
    }

    // The line's width with the piece appended. Real glyph metrics are not additive (advances
    // round as a run accumulates them), so a run is measured whole.
    float WidthWith(const Piece& p) {
        const TextLine& l = line();
        if (l.runs.empty() || runIndex_.back() != p.run)
            return l.width + metrics_.Width(Face(p.run), p.text);
        const PlacedRun& last = l.runs.back();
        return l.width - last.width + metrics_.Width(last.face, last.text + p.text);
    }

    void Append(const std::string& text, size_t run, float w) {
        TextLine& l = line();
        if (!l.runs.empty() && runIndex_.back() == run) {
            PlacedRun& last = l.runs.back();
            last.text += text;
            w = metrics_.Width(last.face, last.text) - last.width;
            last.width += w;
        } else {
            PlacedRun r{text, Face(run), run < runs_.size() ? runs_[run].color : std::nullopt,
                        l.width, w};
            l.runs.push_back(std::move(r));
            runIndex_.push_back(run);
        }
        l.width += w;
    }

    // A word wider than a whole line is broken between code points.
    void AddBrokenWord(const Piece& p) {
        // Makes Fits refuse this size, so best fit prefers a smaller one at which words stay
        // whole.
        brokeWord_ = true;
        FontFace face = Face(p.run);
        size_t i = 0;
        while (i < p.text.size()) {
            size_t n = CodePointLength(p.text, i);
            std::string ch = p.text.substr(i, n);
            float w = metrics_.Width(face, ch);
            // An empty line takes a code point even if it is too wide; otherwise a width of 0
            // would leave a blank line ahead of the word. At 10 units each and a width of 25,
            // "abcde" becomes "ab", "cd", "e".
            if (line().width + w > maxWidth_ + Slack && !line().runs.empty()) NewLine(true);
            Append(ch, p.run, w);
            i += n;
        }
    }

    void NewLine(bool wrapped) {
        TrimTrailingSpaces(line());
        lines_.emplace_back();
        // Trimming may have removed runs without touching runIndex_; clearing it matches it to the
        // new, empty line.
        runIndex_.clear();
        wrappedStart_ = wrapped;
    }

    void TrimTrailingSpaces(TextLine& l) {
        if (settings_.horizontalOverflow != HorizontalWrapMode::Wrap) return;
        while (!l.runs.empty()) {
            PlacedRun& r = l.runs.back();
            size_t keep = r.text.find_last_not_of(" \t");
            std::string trimmed = keep == std::string::npos ? "" : r.text.substr(0, keep + 1);
            if (trimmed.size() == r.text.size()) break;
            float w = metrics_.Width(r.face, trimmed);
            // Takes off just what the run lost: "abc " at 40 trimmed to "abc" at 30 shortens the
            // line by 10. A run of nothing but spaces is removed, and the loop goes on to the one
            // before it.
            l.width -= r.width - w;
            r.width = w;
            r.text = trimmed;
            if (!r.text.empty()) break;
            l.runs.pop_back();
        }
    }

    void FinishLine(TextLine& l) {
        // Starting from the label's own face gives empty lines a height and keeps small size tags
        // from shrinking a line; the tallest run can still raise it.
        float h = metrics_.LineHeight(Face(runs_.size()));
        for (const PlacedRun& r : l.runs)
            h = std::max(h, metrics_.LineHeight(r.face));
        l.height = h * settings_.lineSpacing;
    }

    const std::vector<StyledRun>& runs_;
    const TextSettings& settings_;
    int size_;
    float maxWidth_;
    const FontMetrics& metrics_;
    std::vector<TextLine> lines_;
    std::vector<size_t> runIndex_; // style of each run of the current line
    bool wrappedStart_ = false;
    bool brokeWord_ = false;
};

// Cuts a line to the width, ending it with "…".
void Ellipsize(TextLine& l, float maxWidth, const FontMetrics& m) {
    if (l.width <= maxWidth + Slack || l.runs.empty()) return;
    float mark = m.Width(l.runs.back().face, EllipsisMark);
    while (!l.runs.empty()) {
        PlacedRun& r = l.runs.back();
        // Drops code points from the end until the mark fits too. At 10 units each and a width of
        // 45, "abcdef" is cut to "abc" and ends as "abc…", 40 wide. If nothing fits, the first run
        // is left with the mark alone.
        while (!r.text.empty() && r.x + r.width + mark > maxWidth + Slack) {
            size_t i = r.text.size() - 1;
            // Steps back over continuation bytes to the lead byte, so the erase removes a whole
            // code point.
            while (i > 0 && (static_cast<unsigned char>(r.text[i]) & 0xC0) == 0x80)
                --i;
            r.text.erase(i);
            r.width = m.Width(r.face, r.text);
        }
        if (!r.text.empty() || l.runs.size() == 1) break;
        l.runs.pop_back();
    }
    PlacedRun& last = l.runs.back();
    last.text += EllipsisMark;
    last.width = m.Width(last.face, last.text);
    l.width = last.x + last.width;
}

struct Attempt {
    std::vector<TextLine> lines;
    float width = 0, height = 0;
    bool brokeWord = false;
};

Attempt Build(const std::vector<StyledRun>& runs, const std::vector<Piece>& pieces,
              const TextSettings& s, int size, float maxWidth, const FontMetrics& m) {
    Builder b(runs, s, size, maxWidth, m);
    for (const Piece& p : pieces)
        b.Add(p);
    Attempt a;
    a.brokeWord = b.brokeWord();
    a.lines = b.Finish();
    for (const TextLine& l : a.lines) {
        a.width = std::max(a.width, l.width);
        a.height += l.height;
    }
    return a;
}

bool Fits(const Attempt& a, const TextSettings& s, Vec2 rect) {
    if (a.brokeWord || a.height > rect.y + Slack) return false;
    // In wrap mode the width is not compared; a word that had to be broken is what counts as too
    // wide.
    return s.horizontalOverflow == HorizontalWrapMode::Wrap || a.width <= rect.x + Slack;
}

} // namespace

TextLayout LayOutText(const std::string& text, const TextSettings& s, Vec2 rectSize,
                      const FontMetrics& metrics) {
    std::vector<StyledRun> runs;
    if (s.richText)
        runs = RichText::Parse(text);
    else if (!text.empty())
        runs.push_back(StyledRun{text, false, false, std::nullopt, std::nullopt});
    for (StyledRun& run : runs)
        run.text = DisplayableText(run.text);
    std::vector<Piece> pieces = Split(runs);
    float maxWidth = std::max(0.f, rectSize.x);

    int size = s.fontSize;
    Attempt best;
    if (s.bestFit) {
        int lo = std::max(1, std::min(s.minSize, s.maxSize)), hi = std::max(lo, s.maxSize);
        size = lo;
        best = Build(runs, pieces, s, lo, maxWidth, metrics);
        while (lo < hi) {
            int mid = (lo + hi + 1) / 2;
            Attempt a = Build(runs, pieces, s, mid, maxWidth, metrics);
            if (Fits(a, s, rectSize)) {
                lo = mid;
                size = mid;
                best = std::move(a);
            } else {
                hi = mid - 1;
            }
        }
    } else {
        best = Build(runs, pieces, s, size, maxWidth, metrics);
    }

    TextLayout out;
    out.fontSize = size;
    out.width = best.width;
    out.height = best.height;
    out.lines = std::move(best.lines);
    if (s.horizontalOverflow == HorizontalWrapMode::Ellipsis)
        for (TextLine& l : out.lines)
            if (l.width > maxWidth + Slack) {
                Ellipsize(l, maxWidth, metrics);
                out.truncated = true;
            }
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        float used = 0;
        size_t keep = 0;
        while (keep < out.lines.size() && used + out.lines[keep].height <= rectSize.y + Slack)
            used += out.lines[keep++].height;
        if (keep < out.lines.size()) {
            out.lines.resize(keep);
            out.truncated = true;
        }
    }

    float shown = 0;
    for (const TextLine& l : out.lines)
        shown += l.height;
    float y = (rectSize.y - shown) * VerticalAlignment(s.alignment);
    float h = HorizontalAlignment(s.alignment);
    for (TextLine& l : out.lines) {
        l.x = (rectSize.x - l.width) * h;
        l.y = y;
        y += l.height;
    }
    return out;
}

} // namespace host::ui
