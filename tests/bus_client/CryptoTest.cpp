/*
 * Checks the hashing, random text and comparison helpers, and the request signature built on them.
 * Fixed inputs are held against known digests; random output can only be held to its length,
 * alphabet and lack of repeats.
 */
#include <gtest/gtest.h>

#include <set>
#include <wire/Crypto.h>
#include <wire/RequestSigner.h>

using namespace Bus;

TEST(Crypto, DigestsMatchKnownVectors) {
    EXPECT_EQ(Crypto::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Crypto::Md5Hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(Crypto::Sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // RFC 4231, test case 2.
    EXPECT_EQ(Crypto::HmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Crypto, RandomTextsHaveTheirLengthAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string hex = Crypto::RandomHex(16);
        // Sixteen bytes at two hex digits each give 32 characters.
        EXPECT_EQ(hex.size(), 32u);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(hex);
    }
    EXPECT_EQ(seen.size(), 20u);
    std::string url = Crypto::RandomUrlSafe(32);
    // 32 bytes are 256 bits; at 6 bits a character that fills 43 characters, and the padding that
    // would make it 44 is left off.
    EXPECT_EQ(url.size(), 43u);
    EXPECT_EQ(url.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(Crypto::RandomBytes(7).size(), 7u);
}

TEST(Crypto, ConstantTimeEqualsComparesWholeText) {
    EXPECT_TRUE(Crypto::ConstantTimeEquals("", ""));
    EXPECT_TRUE(Crypto::ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(Crypto::ConstantTimeEquals("abc", "abd"));
    // A matching prefix is not enough: the lengths must agree too.
    EXPECT_FALSE(Crypto::ConstantTimeEquals("abc", "abcd"));
}

TEST(RequestSigner, SignsAppIdTimestampAndSecretConcatenated) {
    EXPECT_EQ(RequestSigner::BuildSign("app", "1700000000", "s3cret"),
              Crypto::Md5Hex("app1700000000s3cret"));
    // Nothing is put between the parts, so three empty ones hash as the empty text.
    EXPECT_EQ(RequestSigner::BuildSign("", "", ""), "d41d8cd98f00b204e9800998ecf8427e");
}
