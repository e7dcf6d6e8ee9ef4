/*
 * Scans markup from left to right and hands each stretch of literal text to a callback, together
 * with the style of the tags open at that point. Parse gathers the stretches into runs and Strip
 * joins their text; both go through Walk, so they agree on which tags count. Open tags live in a
 * StyleStack for the length of one scan, and tags still open at the end need no closing.
 */
#include "host/ui/text/RichText.h"

#include <cctype>
#include <charconv>

namespace host::ui {

namespace {

enum class TagKind { Bold, Italic, Color, Size };

struct Tag {
    TagKind kind = TagKind::Bold;
    bool closing = false;
    Color color;
    int size = 0;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool NamedColor(std::string_view name, Color& out) {
    struct Named {
        const char* name;
        Color color;
    };
    static const Named table[] = {
        {"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"yellow", {1, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.647f, 0, 1}},
    };
    for (const Named& n : table)
        if (EqualsIgnoringCase(name, n.name)) {
            out = n.color;
            return true;
        }
    return false;
}

std::string_view Unquote(std::string_view v) {
    // Both ends must carry the same quote character; a lone quote or a mismatched pair is kept as
    // part of the value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Reads the tag whose text (without the angle brackets) is `body`.
std::optional<Tag> ReadTag(std::string_view body) {
    Tag tag;
    tag.kind = TagKind::Bold;
    if (!body.empty() && body.front() == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    std::string_view name = body, value;
    if (size_t eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = Unquote(body.substr(eq + 1));
    }
    if (tag.closing && !value.empty()) return std::nullopt;
    if (EqualsIgnoringCase(name, "b")) {
        tag.kind = TagKind::Bold;
    } else if (EqualsIgnoringCase(name, "i")) {
        tag.kind = TagKind::Italic;
    } else if (EqualsIgnoringCase(name, "color")) {
        tag.kind = TagKind::Color;
        // A hex code is tried first and a colour name second; if neither matches, the tag stays in
        // the text.
        if (!tag.closing && !Color::FromHex(std::string(value), tag.color) &&
            !NamedColor(value, tag.color))
            return std::nullopt;
    } else if (EqualsIgnoringCase(name, "size")) {
        tag.kind = TagKind::Size;
        if (!tag.closing) {
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tag.size);
            // The number must use up the whole value and be positive, so "12px", "0" and numbers
            // too large for int all leave the tag as text.
            if (ec != std::errc{} || end != value.data() + value.size() || tag.size <= 0)
                return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // Bold and italic take no value, so "<b=1>" is literal text.
    if ((tag.kind == TagKind::Bold || tag.kind == TagKind::Italic) && !value.empty())
        return std::nullopt;
    return tag;
}

struct StyleStack {
    std::vector<Tag> open;
    bool Has(TagKind k) const {
        for (const Tag& t : open)
            if (t.kind == k) return true;
        return false;
    }
    // Closes the innermost open tag of that kind; false when none is open.
    bool Close(TagKind k) {
        // The search runs from the innermost tag outwards and may erase from the middle, so tags
        // can close out of order: in "<b><i>x</b>y</i>" the y is italic only.
        for (size_t i = open.size(); i-- > 0;)
            if (open[i].kind == k) {
                open.erase(open.begin() + long(i));
                return true;
            }
        return false;
    }
    // Tags are applied from the outermost in, so the innermost colour and size win; closing an
    // inner size 20 inside a size 10 brings 10 back.
    StyledRun Style() const {
        StyledRun s;
        for (const Tag& t : open) {
            if (t.kind == TagKind::Bold) s.bold = true;
            if (t.kind == TagKind::Italic) s.italic = true;
            if (t.kind == TagKind::Color) s.color = t.color;
            if (t.kind == TagKind::Size) s.size = t.size;
        }
        return s;
    }
};

template <class OnText> void Walk(const std::string& markup, OnText&& onText) {
    StyleStack stack;
    size_t i = 0;
    while (i < markup.size()) {
        size_t lt = markup.find('<', i);
        if (lt == std::string::npos) {
            onText(std::string_view(markup).substr(i), stack.Style());
            break;
        }
        if (lt > i) onText(std::string_view(markup).substr(i, lt - i), stack.Style());
        size_t gt = markup.find('>', lt + 1);
        std::optional<Tag> tag;
        // The body runs to the nearest '>', even across another '<'. In "a < b <b>c</b>" the first
        // body is " b <b", which is no tag.
        if (gt != std::string::npos)
            tag = ReadTag(std::string_view(markup).substr(lt + 1, gt - lt - 1));
        bool applied = false;
        if (tag && tag->closing) {
            // With no tag of that kind open, this is false and the closing tag is shown as
            // written.
            applied = stack.Close(tag->kind);
        } else if (tag) {
            stack.open.push_back(*tag);
            applied = true;
        }
        if (applied) {
            i = gt + 1;
        } else {
            // Passing on just the '<' and resuming right after it gives a real tag further along,
            // inside the rejected body, its chance to be read.
            onText(std::string_view(markup).substr(lt, 1), stack.Style());
            i = lt + 1;
        }
    }
}

} // namespace

std::vector<StyledRun> RichText::Parse(const std::string& markup) {
    std::vector<StyledRun> runs;
    Walk(markup, [&](std::string_view text, StyledRun style) {
        if (text.empty()) return;
        if (!runs.empty()) {
            StyledRun& last = runs.back();
            // Walk splits text at each tag and each literal '<', so "1 < 2" arrives in three
            // pieces. Merging equal styles makes it one run again, and "a<b></b>c" also comes out
            // as a single run.
            if (last.bold == style.bold && last.italic == style.italic &&
                last.color == style.color && last.size == style.size) {
                last.text += text;
                return;
            }
        }
        style.text = std::string(text);
        runs.push_back(std::move(style));
    });
    return runs;
}

std::string RichText::Strip(const std::string& markup) {
    std::string out;
    Walk(markup, [&](std::string_view text, const StyledRun&) { out += text; });
    return out;
}

} // namespace host::ui
