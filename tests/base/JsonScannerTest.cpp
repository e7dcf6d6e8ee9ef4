/*
 * Holds JsonScanner to the JSON library's own parser. Both read the same text into a Recorder
 * each, and they must agree on acceptance and, for accepted text, on the whole event log. The
 * texts are hand-picked edge cases and a level file damaged at random. The depth limit is checked
 * on the scanner alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "base/json/JsonScanner.h"

namespace base::json {
namespace {

// Writes every event down, so two readers can be compared event by event.
class Recorder : public nlohmann::json_sax<nlohmann::json> {
  public:
    std::string log;
    bool null() override { return Add("n"); }
    bool boolean(bool v) override { return Add(v ? "t" : "f"); }
    bool number_integer(number_integer_t v) override { return Add('i' + std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Add('u' + std::to_string(v)); }
    // Logs the number as it was written, not its value, so 1e3 and 1000.0 would count as different
    // events.
    bool number_float(number_float_t, const string_t& s) override { return Add("d" + s); }
    bool string(string_t& s) override { return Add("s" + s); }
    bool binary(binary_t&) override { return Add("b"); }
    bool start_object(std::size_t n) override { return Add('{' + std::to_string(n)); }
    bool key(string_t& k) override { return Add("k" + k); }
    bool end_object() override { return Add("}"); }
    bool start_array(std::size_t n) override { return Add('[' + std::to_string(n)); }
    bool end_array() override { return Add("]"); }
    // Returning false ends the library's parse. The error is not logged, so the readers may word a
    // refusal differently.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    bool Add(const std::string& event) {
        log += event;
        // The separator keeps neighbouring events apart: without it the string a followed by true
        // would log "sat", the same as the string at.
        log += '\x1f';
        return true;
    }
};

// Whether both readers accept the text, and with the same events when they do.
void ExpectSameReading(const std::string& text) {
    Recorder mine, library;
    bool accepted = JsonScanner::Scan(text, mine);
    bool expected = nlohmann::json::sax_parse(text, &library);
    ASSERT_EQ(accepted, expected) << "text: " << text;
    // Logs of refused texts are not compared, because a reader may report some events before it
    // meets the error.
    if (expected) {
        ASSERT_EQ(mine.log, library.log) << "text: " << text;
    }
}

TEST(JsonScanner, ReadsLikeTheLibraryOnHandWrittenTexts) {
    // The large integers sit on both sides of a 64-bit limit: 18446744073709551615 is the largest
    // unsigned value, and one more no longer fits.
    const char* cases[] = {
        "{}",
        "[]",
        " {\"a\" : [1, -2, 3.5, 1e3, -0, 0.0e-1, true, false, null]} ",
        "\xEF\xBB\xBF{}",
        R"({"k\u00e9y\n": "\ud83d\ude00 \" \\ \/ \b \f \r \t"})",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "\"caf\xC3\xA9\"",
        "",
        " ",
        "{",
        "}",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "01",
        "1.",
        ".5",
        "-",
        "1e",
        "+1",
        "tru",
        "nul",
        "[1 2]",
        "{} {}",
        "\"\\x\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\ud800\\u0041\"",
        "\"a\tb\"",
        "\"\xC3\"",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "1|{}",
        "{\"a\":1}//",
        "[\"\\u00G0\"]",
    };
    for (const char* text : cases)
        ExpectSameReading(text);
}

TEST(JsonScanner, ReadsLikeTheLibraryOnDamagedLevelTexts) {
    std::ifstream in(TANGLE_SOURCE_DIR "/tests/fixtures/pipe.json");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string level = buffer.str();
    // A missing fixture reads as empty text, and random() % text.size() below would then divide by
    // zero.
    ASSERT_FALSE(level.empty());
    ExpectSameReading(level);
    const char alphabet[] = "{}[],:\"\\0123456789.eE-+tfnul \n\xC3\xA9\x80";
    // The fixed seed gives the same damaged texts on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string text = level;
        int edits = 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % text.size();
            char c = alphabet[random() % (sizeof(alphabet) - 1)];
            switch (random() % 3) {
            case 0:
                text.erase(at, 1);
                break;
            case 1:
                text.insert(text.begin() + std::ptrdiff_t(at), c);
                break;
            default:
                text[at] = c;
                break;
            }
        }
        ExpectSameReading(text);
        // An ASSERT inside ExpectSameReading leaves only that function, so the loop has to stop
        // itself.
        if (HasFatalFailure()) return;
    }
}

TEST(JsonScanner, RefusesNestingBeyondItsDepth) {
    Recorder r;
    std::string deep(JsonScanner::MaxDepth, '[');
    deep += std::string(JsonScanner::MaxDepth, ']');
    // Exactly MaxDepth brackets are still read; the extra pair below makes one level too many.
    EXPECT_TRUE(JsonScanner::Scan(deep, r));
    EXPECT_FALSE(JsonScanner::Scan("[" + deep + "]", r));
}

} // namespace
} // namespace base::json
