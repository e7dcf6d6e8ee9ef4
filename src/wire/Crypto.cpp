/*
 * Wraps OpenSSL's digests, HMAC and random source in functions that take and return plain strings.
 * The raw bytes are produced first, and the hex and URL-safe forms are encodings of them. A failed
 * digest, HMAC or random draw prints a line to stderr and aborts the process, so callers have no
 * error result to check.
 */
#include "Crypto.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "base/Base64.h"

namespace Bus::Crypto {

namespace {

// The digest's implementation, looked up once: EVP_md5() and EVP_sha256() make OpenSSL look it
// up again on every use, under a lock that a server's threads all queue on.
const EVP_MD* Fetched(const char* name, const EVP_MD* fallback) {
    // The result is not released: it initialises function-local statics that are used until the
    // process ends.
    const EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    return md ? md : fallback;
}

std::string Digest(const EVP_MD* md, std::string_view data) {
    // One context per thread, set up afresh by each digest.
    thread_local std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                             &EVP_MD_CTX_free);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_DigestInit_ex resets the context, so nothing of this thread's previous digest carries
    // over, even when the algorithm changes between MD5 and SHA-256.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), out, &length) != 1) {
        std::fputs("Crypto: digest failed\n", stderr);
        std::abort();
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

} // namespace

std::string ToHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Read as unsigned char, because a negative char would index before the table. Byte 0xAF gives
    // digits[10] and digits[15], so "af".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Md5Hex(std::string_view data) {
    static const EVP_MD* md5 = Fetched("MD5", EVP_md5());
    return ToHex(Digest(md5, data));
}
std::string Sha256(std::string_view data) {
    static const EVP_MD* sha256 = Fetched("SHA256", EVP_sha256());
    return Digest(sha256, data);
}
std::string Sha256Hex(std::string_view data) {
    return ToHex(Sha256(data));
}

std::string HmacSha256(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length)) {
        std::fputs("Crypto: HMAC failed\n", stderr);
        std::abort();
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string HmacSha256Hex(std::string_view key, std::string_view data) {
    return ToHex(HmacSha256(key, data));
}

std::string RandomBytes(size_t count) {
    std::string out(count, '\0');
    // A count of 0 gives an empty string without asking the random source.
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        std::fputs("Crypto: the secure random source failed\n", stderr);
        std::abort();
    }
    return out;
}

std::string RandomHex(size_t byteCount) {
    return ToHex(RandomBytes(byteCount));
}
std::string RandomUrlSafe(size_t byteCount) {
    return base::Base64UrlEncode(RandomBytes(byteCount));
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp needs two buffers of one length, so differing lengths answer false at once;
    // the time is independent of the content only for equal lengths. Two empty views are equal
    // without the call.
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace Bus::Crypto
