/*
 * Reads a JSON text in one forward pass by recursive descent, calling the handler as soon as a
 * value is recognised and building no tree. The Scanner methods share one cursor; each returns
 * false at the first fault or handler refusal, and that false travels up to Scan, which reports
 * where the cursor stood. Handler calls made before a fault are not undone, so a handler may have
 * taken in part of a bad text.
 */
#include "base/json/JsonScanner.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/Utf8.h"

namespace base::json {

namespace {

// Good for one text only, since nothing sets the cursor or tooDeep_ back for another. It keeps
// pointers into the text, which must outlive it and needs no terminator.
class Scanner {
  public:
    Scanner(std::string_view text, JsonScanner::Handler& handler, int maxDepth)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), handler_(handler),
          maxDepth_(maxDepth) {}

    // The offset counts from the start of the text, byte-order mark included. When the handler
    // refuses, the cursor has already passed what it was given.
    JsonScanner::Failure Where() const { return {std::size_t(p_ - begin_), tooDeep_}; }

    bool Document() {
        if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
        SkipSpace();
        if (!Value(0)) return false;
        SkipSpace();
        // Anything left over is a fault, so "1 2" fails here.
        return p_ == end_;
    }

  private:
    void SkipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    bool Literal(std::string_view word) {
        // substr cuts to what remains, so a text ending in "tru" compares unequal instead of being
        // read past its end. "truex" passes here and fails in the caller, which finds the x.
        if (std::string_view(p_, size_t(end_ - p_)).substr(0, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    // The first character decides the kind, and whatever is left goes to Number, which refuses it
    // unless it starts a number. depth counts the objects and arrays open around this value.
    bool Value(int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            return Object(depth + 1);
        case '[':
            return Array(depth + 1);
        case '"': {
            std::string s;
            return String(s) && handler_.string(s);
        }
        case 't':
            return Literal("true") && handler_.boolean(true);
        case 'f':
            return Literal("false") && handler_.boolean(false);
        case 'n':
            return Literal("null") && handler_.null();
        default:
            return Number();
        }
    }

    // Comma-separated elements up to the closing character.
    template <class Element> bool Items(char close, Element element) {
        SkipSpace();
        // The closing character is accepted without an element only here, before the first one.
        // After a comma an element must follow, which is why "[1,]" fails.
        if (p_ < end_ && *p_ == close) {
            ++p_;
            return true;
        }
        for (;;) {
            if (!element()) return false;
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == close) {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            SkipSpace();
        }
    }

    // Nesting equal to the limit is allowed: with a limit of 2, "[[1]]" passes and "[[[1]]]" stops
    // at the third bracket. Once true, the flag lasts until Where reads it, as the callers give up
    // at once.
    bool TooDeep(int depth) {
        tooDeep_ = depth > maxDepth_;
        return tooDeep_;
    }

    bool Object(int depth) {
        // Checked before the cursor moves or the handler hears of the object, so the reported
        // offset is that of the brace itself.
        if (TooDeep(depth)) return false;
        ++p_;
        // The SAX interface takes -1 as "size unknown"; the entries have not been read yet.
        if (!handler_.start_object(std::size_t(-1))) return false;
        return Items('}',
                     [&] {
                         if (p_ == end_ || *p_ != '"') return false;
                         std::string key;
                         // The key is reported before its value is scanned, so a handler can
                         // decide where the value goes.
                         if (!String(key) || !handler_.key(key)) return false;
                         SkipSpace();
                         if (p_ == end_ || *p_ != ':') return false;
                         ++p_;
                         SkipSpace();
                         return Value(depth);
                     }) &&
               handler_.end_object();
    }

    bool Array(int depth) {
        if (TooDeep(depth)) return false;
        ++p_;
        if (!handler_.start_array(std::size_t(-1))) return false;
        return Items(']', [&] { return Value(depth); }) && handler_.end_array();
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Checks the grammar by hand first, because strtod alone would also accept forms that JSON
    // forbids, such as "1." or "0x10".
    bool Number() {
        const char* start = p_;
        bool negative = p_ < end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !IsDigit(*p_)) return false;
        // A leading zero stands alone: "012" ends after the 0, and the caller then fails on the 1.
        if (*p_ == '0')
            ++p_;
        else
            while (p_ < end_ && IsDigit(*p_))
                ++p_;
        bool integral = true;
        if (p_ < end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || !IsDigit(*p_)) return false;
            while (p_ < end_ && IsDigit(*p_))
                ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !IsDigit(*p_)) return false;
            while (p_ < end_ && IsDigit(*p_))
                ++p_;
        }
        // The copy gives strtod its terminator and the handler the number as written.
        std::string text(start, p_);
        if (integral) {
            // Digits that fit a 64-bit integer; larger ones are reported as floats, as the
            // library does.
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (const char* d = start + (negative ? 1 : 0); d < p_; ++d) {
                unsigned digit = unsigned(*d - '0');
                // Tests before multiplying, so magnitude cannot wrap. The maximum is
                // 18446744073709551615: after 1844674407370955161 a digit 5 gives the bound
                // 1844674407370955161 and fits, while a 6 gives 1844674407370955160 and does not.
                if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                    fits = false;
                    break;
                }
                magnitude = magnitude * 10 + digit;
            }
            if (fits && !negative) return handler_.number_unsigned(magnitude);
            // The negative range reaches one further than the positive. Magnitude
            // 9223372036854775808 is therefore mapped to min() directly, as it cannot be held as a
            // positive int64_t and then negated.
            if (fits && magnitude <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1)
                return handler_.number_integer(
                    magnitude == std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                        ? std::numeric_limits<std::int64_t>::min()
                        : -std::int64_t(magnitude));
        }
        return handler_.number_float(std::strtod(text.c_str(), nullptr), text);
    }

    // Needs exactly four digits of either case; 16 marks a character that is no hex digit. "00e9"
    // gives 14 * 16 + 9 = 233.
    bool Hex4(std::uint32_t& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            char c = *p_;
            unsigned v = IsDigit(c)               ? unsigned(c - '0')
                         : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
                         : (c >= 'A' && c <= 'F') ? unsigned(c - 'A' + 10)
                                                  : 16u;
            if (v == 16) return false;
            out = out * 16 + v;
        }
        return true;
    }

    // Entered with the backslash already passed; appends the decoded character to out.
    bool Escape(std::string& out) {
        if (p_ == end_) return false;
        char c = *p_++;
        switch (c) {
        case '"':
            out += '"';
            return true;
        case '\\':
            out += '\\';
            return true;
        case '/':
            out += '/';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u': {
            std::uint32_t code;
            if (!Hex4(code)) return false;
            if (code >= 0xDC00 && code <= 0xDFFF) return false; // a lone low surrogate
            if (code >= 0xD800 && code <= 0xDBFF) {
                std::uint32_t low;
                if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                p_ += 2;
                if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            base::AppendUtf8(out, code);
            return true;
        }
        default:
            return false;
        }
    }

    // One well-formed UTF-8 sequence starting with a byte of 0x80 or more.
    bool Utf8(std::string& out) {
        const std::size_t length =
            base::DecodeUtf8At(std::string_view(p_, std::size_t(end_ - p_)), 0).length;
        // Besides refusing bad bytes, this exit keeps String from looping forever, as a length of
        // 0 would leave the cursor in place.
        if (length == 0) return false;
        out.append(p_, length);
        p_ += length;
        return true;
    }

    // Appends to out without clearing it, so callers pass an empty string. The cursor must be on
    // the opening quote, which is skipped unchecked.
    bool String(std::string& out) {
        ++p_; // the opening quote
        for (;;) {
            // Plain ASCII is copied a run at a time; only quotes, escapes, control characters and
            // longer UTF-8 sequences end a run. The casts matter where char is signed, since bytes
            // from 0x80 up would otherwise be negative.
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\' &&
                   static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            out.append(run, size_t(p_ - run));
            if (p_ == end_) return false;
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            // JSON allows control characters in a string only as escapes.
            if (c < 0x20) return false;
            if (c == '\\') {
                ++p_;
                if (!Escape(out)) return false;
            } else if (!Utf8(out)) {
                return false;
            }
        }
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    JsonScanner::Handler& handler_;
    int maxDepth_;
    bool tooDeep_ = false;
};

} // namespace

bool JsonScanner::Scan(std::string_view text, Handler& handler, Failure* failure, int maxDepth) {
    Scanner scanner(text, handler, maxDepth);
    if (scanner.Document()) return true;
    // Written only on failure; after a success the caller's struct is untouched.
    if (failure) *failure = scanner.Where();
    return false;
}

} // namespace base::json
