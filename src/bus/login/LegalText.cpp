/*
 * Turns text from legal documents into plain or rich text for display. NormalizeLegalText runs the
 * full path: structural tags become line breaks, other tags go, character references are decoded,
 * and line breaks and spaces are tidied. The Build functions add escaping after that, or for
 * styled runs decode, escape and then wrap each run in tags of their own. SanitizeDisplayText is a
 * separate path that yields a single line without escaping. No state is shared except a name table
 * built on first use.
 */
#include "bus/login/LegalText.h"

#include <cstdint>
#include <iterator>
#include <unordered_map>

#include "base/Utf8.h"

namespace Bus::LegalText {

namespace {

// A decoded reference; what is no character (NUL, a surrogate, beyond U+10FFFF) shows as U+FFFD.
void AppendReference(std::string& out, uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    base::AppendUtf8(out, cp);
}

// The names of U+00A0 to U+00FF, in order (documents exported as HTML spell accents this way).
constexpr const char* Latin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// The position in the list gives the code point, so one missing name would shift all later ones;
// 0x100 - 0xA0 is 96.
static_assert(std::size(Latin1Names) == 0x100 - 0xA0);

// Numeric references 128 to 159 name the characters Windows-1252 puts there, as browsers read
// them; the five it leaves undefined stay controls.
constexpr uint32_t Windows1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

const std::unordered_map<std::string, uint32_t>& NamedReferences() {
    static const std::unordered_map<std::string, uint32_t> names = [] {
        std::unordered_map<std::string, uint32_t> all = {
            {"amp", '&'},       {"lt", '<'},       {"gt", '>'},       {"quot", '"'},
            {"apos", '\''},     {"trade", 0x2122}, {"mdash", 0x2014}, {"ndash", 0x2013},
            {"hellip", 0x2026}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
            {"rdquo", 0x201D},  {"bull", 0x2022},  {"euro", 0x20AC},  {"zwnj", 0x200C},
            {"zwj", 0x200D},    {"lrm", 0x200E},   {"rlm", 0x200F},   {"thinsp", 0x2009},
        };
        // The index is the distance from 0xA0: for 0xE9 it is 73, which is "eacute".
        for (uint32_t c = 0xA0; c <= 0xFF; ++c)
            all.emplace(Latin1Names[c - 0xA0], c);
        return all;
    }();
    return names;
}

// For 146 (0x92) the index is 18, which gives 0x2019, the right single quotation mark.
uint32_t NumericReference(uint32_t cp) {
    return cp >= 0x80 && cp <= 0x9F ? Windows1252High[cp - 0x80] : cp;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Goes on after the inserted text, so a replacement that contains the searched text is not
        // replaced again. The searched text must not be empty, or the loop would find it at every
        // position without end.
        at += to.size();
    }
    return text;
}

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Removes every white-space character (tag names are matched with spaces allowed anywhere
// around their parts).
std::string Squeeze(const std::string& s) {
    std::string out;
    for (char c : s)
        if (!IsWhite(c)) out += c;
    return out;
}

// What a tag "<inner>" turns into in legal text; nullopt when it is not a structural tag.
std::optional<std::string> StructuralTag(const std::string& inner) {
    // So "BR /" is read as "br/" and " / P" as "/p".
    std::string tag = ToLowerAscii(Squeeze(inner));
    if (tag == "br" || tag == "br/") return std::string("\n");
    if (tag == "li") return std::string("\n- ");
    static const char* closing[] = {"p",  "div", "section", "article", "ul", "ol", "li",
                                    "h1", "h2",  "h3",      "h4",      "h5", "h6"};
    if (tag.size() > 1 && tag[0] == '/') {
        for (const char* name : closing)
            if (tag.compare(1, std::string::npos, name) == 0) return std::string("\n");
    }
    return std::nullopt;
}

// Structural tags (no "<" inside) become line breaks; then every "<…>" with something inside
// is dropped. Written as scans, not regular expressions: a hostile document (a "<" followed
// by a megabyte without ">") must cost linear time and no deep recursion.
std::string ReplaceTags(const std::string& s) {
    std::string pass;
    pass.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            // Stopping at the next "<" as well keeps each scan short and lets a stray "<" stand
            // before a real tag: in "<b<br>" the first "<" is copied and "<br>" still becomes a
            // break.
            size_t stop = s.find_first_of("<>", i + 1);
            if (stop != std::string::npos && s[stop] == '>') {
                if (auto replacement = StructuralTag(s.substr(i + 1, stop - i - 1))) {
                    pass += *replacement;
                    i = stop;
                    continue;
                }
            }
        }
        pass += s[i];
    }
    std::string out;
    out.reserve(pass.size());
    size_t i = 0;
    while (i < pass.size()) {
        if (pass[i] == '<') {
            size_t close = pass.find('>', i + 1);
            // With no ">" left, no later "<" can be closed either, so the rest is text and is
            // copied in one go. "a < b" stays as it is, and so does an empty "<>".
            if (close == std::string::npos) {
                out.append(pass, i, std::string::npos);
                break;
            }
            if (close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        out += pass[i++];
    }
    return out;
}

// Spaces and tabs around line breaks go; at most one empty line in a row.
std::string TidyLines(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\n') {
            // Spaces have to go before breaks are counted: "A\n \n\nB" has three breaks around one
            // space, and only once that is gone do they count as one run and shrink to two.
            while (!out.empty() && IsSpaceOrTab(out.back()))
                out.pop_back();
            out += '\n';
            while (i + 1 < s.size() && IsSpaceOrTab(s[i + 1]))
                ++i;
            continue;
        }
        out += c;
    }
    std::string collapsed;
    collapsed.reserve(out.size());
    size_t breaks = 0;
    for (char c : out) {
        breaks = c == '\n' ? breaks + 1 : 0;
        if (breaks <= 2) collapsed += c;
    }
    return collapsed;
}

} // namespace

std::string Trim(const std::string& s) {
    const char* space = " \t\r\n\f\v";
    size_t begin = s.find_first_not_of(space);
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(space);
    return s.substr(begin, end - begin + 1);
}

bool IsBlank(const std::string& s) {
    return Trim(s).empty();
}

std::string ToLowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Goes through the text once, so "&amp;lt;" becomes "&lt;" and is not decoded further. What is not
// a known reference stays as written.
std::string DecodeCharacterReferences(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        size_t semi = text.find(';', i + 1);
        // A name has at most 11 characters here; a ";" further away is taken as part of the text,
        // and the "&" is kept as a plain character.
        if (semi == std::string::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        std::string name = text.substr(i + 1, semi - i - 1);
        bool decoded = false;
        if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits = name.substr(hex ? 2 : 1);
            const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
            // Eight digits at most and no other characters keep std::stoul from throwing and its
            // result within 32 bits: the largest values are FFFFFFFF and 99999999.
            if (!digits.empty() && digits.size() <= 8 &&
                digits.find_first_not_of(allowed) == std::string::npos) {
                AppendReference(
                    out, NumericReference(uint32_t(std::stoul(digits, nullptr, hex ? 16 : 10))));
                decoded = true;
            }
        } else if (auto it = NamedReferences().find(name); it != NamedReferences().end()) {
            AppendReference(out, it->second);
            decoded = true;
        }
        if (decoded) {
            i = semi;
        } else {
            out += '&';
        }
    }
    return out;
}

// Does not trim: runs are joined directly, and the spaces at their ends separate the words.
std::string NormalizeInlineText(const NullableString& text) {
    if (!text) return "";
    return ReplaceAll(DecodeCharacterReferences(*text), "\xC2\xA0", " ");
}

std::string NormalizeLegalText(const NullableString& text) {
    // Tags go before character references are decoded: an encoded "&lt;" is text and must
    // not turn into the start of a tag that swallows what follows.
    std::string s = Trim(text ? *text : "");
    if (s.empty()) return "";
    s = NormalizeInlineText(ReplaceTags(s));
    // The pair goes first; replacing the single "\r" before it would turn one line end into two.
    s = ReplaceAll(s, "\r\n", "\n");
    s = ReplaceAll(s, "\r", "\n");
    return Trim(TidyLines(s));
}

// Meant for text before our own tags are added, since those would be escaped too.
std::string EscapeRichText(const std::string& text) {
    return ReplaceAll(ReplaceAll(text, "<", "&lt;"), ">", "&gt;");
}

// Tags go before decoding, so "&lt;b&gt;" comes out as the visible text "<b>". Unlike ReplaceTags,
// a "<" without ">" drops all that follows.
std::string SanitizeDisplayText(const NullableString& text) {
    if (!text || text->empty()) return "";
    std::string kept;
    bool inTag = false;
    for (char c : *text) {
        if (inTag) {
            if (c == '>') inTag = false;
            continue;
        }
        if (c == '<') {
            inTag = true;
            continue;
        }
        if (c != '>') kept += c;
    }
    std::string s = DecodeCharacterReferences(kept);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    std::string collapsed;
    for (size_t i = 0; i < s.size(); ++i) {
        size_t run = i;
        while (run < s.size() && IsWhite(s[run]))
            ++run;
        // Two or more white-space characters become one space, while a single one is kept.
        // Stepping to run - 1 leaves the last move to the loop's own ++i.
        if (run - i >= 2) {
            collapsed += ' ';
            i = run - 1;
        } else {
            collapsed += s[i];
        }
    }
    return Trim(collapsed);
}

std::string BuildRichTextFromRuns(const std::vector<LoginLegalInlineRunData>& runs) {
    std::string out;
    for (const LoginLegalInlineRunData& run : runs) {
        // Each run closes its own tags in reverse order, colour outermost, so its style ends with
        // it. A link shows only as a colour; its target is not part of the text.
        std::string s = EscapeRichText(NormalizeInlineText(run.text));
        if (run.bold) s = "<b>" + s + "</b>";
        if (run.italic) s = "<i>" + s + "</i>";
        if (!IsNullOrEmpty(run.link))
            s = std::string("<color=#") + LinkColorHex + ">" + s + "</color>";
        out += s;
    }
    return out;
}

// Runs win over the plain text. They are only decoded and escaped, so a tag inside a run stays as
// text, while in plain text it is removed or becomes a break.
std::string BuildBlockText(const LoginLegalBlockData* block) {
    if (!block) return "";
    if (block->runs && !block->runs->empty()) return BuildRichTextFromRuns(*block->runs);
    return EscapeRichText(NormalizeLegalText(block->text));
}

std::string BuildListItemText(const LoginLegalListItemData* item) {
    if (!item) return "";
    if (item->runs && !item->runs->empty()) return BuildRichTextFromRuns(*item->runs);
    return EscapeRichText(NormalizeLegalText(item->text));
}

} // namespace Bus::LegalText
