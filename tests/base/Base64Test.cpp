/*
 * Pins the base64 helpers with known vectors, round trips and refused texts: the standard form
 * requires padding, the URL form refuses it.
 */
#include <gtest/gtest.h>

#include "base/Base64.h"

using base::Base64Decode;
using base::Base64Encode;
using base::Base64UrlDecode;
using base::Base64UrlEncode;

TEST(Base64, EncodesAndDecodesKnownVectorsInBothAlphabets) {
    struct Case {
        std::string bytes, standard, url;
    };
    // The last case splits into the 6-bit values 62, 63, 63, 62, exactly where the two alphabets
    // differ.
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff\xfe", "+//+", "-__-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.standard);
        EXPECT_EQ(Base64UrlEncode(c.bytes), c.url);
        EXPECT_EQ(Base64Decode(c.standard), c.bytes);
        EXPECT_EQ(Base64UrlDecode(c.url), c.bytes);
    }
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
    EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(all)), all);
}

TEST(Base64, RefusesTextThatIsNotCanonicalInItsAlphabet) {
    // "Zh==" has the right length, but its unused low bits are not zero; "Zg==" is the one
    // accepted spelling of "f".
    for (const char* bad : {"Zg", "Zg=", "Zh==", "Zm9=", "Z===", "Zm9", "=Zm9", "Zg==Zg==", "-__-",
                            "Zm9v!", "Zm9v!A=="})
        EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
    // "Z" and "Zm9vY" leave a lone character, whose 6 bits cannot fill a byte.
    for (const char* bad : {"Zg==", "Zm8=", "Z", "Zm9vY", "+//+", "Zh", "Zm9v!"})
        EXPECT_EQ(Base64UrlDecode(bad), std::nullopt) << bad;
}
