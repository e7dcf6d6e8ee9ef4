/*
 * Checks a signed ID token in one pass: it splits the token, decodes its parts, verifies the
 * signature and only then judges the claims against the options. The first check that fails ends
 * the pass with its reason. The key set is state shared between calls: a call compares the file's
 * stamp and takes the current set under a mutex, then works on its own reference with the mutex
 * released. The factory loads the first key set before it builds the verifier, so a verifier
 * starts with keys in hand.
 */
#include "server/identity/Rs256IdentityVerifier.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "base/Base64.h"
#include "server/http/ServerLog.h"
#include "server/identity/JwksKeySet.h"

namespace tangle::server {

namespace {

using nlohmann::json;

// What tells that the key set file changed: replaced (inode), rewritten (time, size).
struct FileStamp {
    // The defaults stand for a file that stat cannot read. No real file has size -1, so they
    // differ from the stamp of a file that exists.
    ino_t inode = 0;
    int64_t modifiedNs = 0;
    off_t size = -1;
    bool operator==(const FileStamp&) const = default;
};

// A failed stat gives the default stamp, not an error, so removing the key set file counts as one
// change and its return as another.
FileStamp Stamp(const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return FileStamp{};
    return FileStamp{info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                     info.st_size};
}

std::optional<json> DecodeJsonPart(const std::string& part) {
    auto bytes = base::Base64UrlDecode(part);
    if (!bytes) return std::nullopt;
    // With exceptions turned off, bad JSON comes back as a discarded value, so a malformed token
    // ends in nullopt and not in a throw.
    auto value = json::parse(*bytes, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// The largest time a claim may name: far beyond any real token, and small enough that adding
// the clock skew cannot overflow.
constexpr int64_t LatestTimeClaim = int64_t(1) << 40;

// A time claim (seconds since 1970) as a whole number, or nullopt for anything that is not a
// number within [0, LatestTimeClaim]: the range is checked before any conversion, so a huge
// integer cannot wrap and a huge or non-finite double is never cast.
std::optional<int64_t> TimeClaim(const json& value) {
    // The JSON library also reports unsigned values as integers, so this test must come before the
    // signed one: 2^63 read as int64_t would turn negative.
    if (value.is_number_unsigned()) {
        auto t = value.get<uint64_t>();
        if (t > uint64_t(LatestTimeClaim)) return std::nullopt;
        return static_cast<int64_t>(t);
    }
    if (value.is_number_integer()) {
        auto t = value.get<int64_t>();
        if (t < 0 || t > LatestTimeClaim) return std::nullopt;
        return t;
    }
    if (value.is_number_float()) {
        double t = value.get<double>();
        if (!(t >= 0 && t <= double(LatestTimeClaim))) return std::nullopt; // NaN fails too
        // The fraction is dropped: 1700000000.9 becomes 1700000000.
        return static_cast<int64_t>(t);
    }
    return std::nullopt;
}

// A claim that is absent and one that is not a string both read as "", so callers need a single
// test for either.
std::string TextClaim(const json& claims, const char* key) {
    auto it = claims.find(key);
    return it != claims.end() && it->is_string() ? it->get<std::string>() : "";
}

class Rs256IdentityVerifier final : public IdentityVerifier {
  public:
    // Members are initialised in the order they are declared, so options_ must stay declared ahead
    // of stamp_, which reads the file path from it.
    Rs256IdentityVerifier(Rs256VerifierOptions options, JwksKeySet keys)
        : options_(std::move(options)), stamp_(Stamp(options_.jwksFile)),
          keys_(std::make_shared<JwksKeySet>(std::move(keys))) {}

    std::optional<VerifiedIdentity> Verify(const std::string& idToken, int64_t now,
                                           std::string* error) const override {
        auto fail = [&](const std::string& why) {
            if (error) *error = why;
            return std::nullopt;
        };
        // Exactly two dots are required. When the first is missing, dot2 takes over npos, so one
        // test covers no dot and one dot, and the next search refuses a third.
        size_t dot1 = idToken.find('.');
        size_t dot2 = dot1 == std::string::npos ? dot1 : idToken.find('.', dot1 + 1);
        if (dot2 == std::string::npos || idToken.find('.', dot2 + 1) != std::string::npos) {
            return fail("not a JWT");
        }
        auto header = DecodeJsonPart(idToken.substr(0, dot1));
        auto claims = DecodeJsonPart(idToken.substr(dot1 + 1, dot2 - dot1 - 1));
        auto signature = base::Base64UrlDecode(idToken.substr(dot2 + 1));
        if (!header || !claims || !signature) return fail("malformed JWT");
        // Only RS256: a token must not choose a weaker check ("none", or HS256 keyed with
        // the public key).
        if (TextClaim(*header, "alg") != "RS256") return fail("algorithm is not RS256");
        // This reference keeps the set alive until the method returns. The raw key pointer found
        // below belongs to the set, and another thread may replace keys_ in the meantime.
        std::shared_ptr<const JwksKeySet> keys = CurrentKeys();
        EVP_PKEY* key = keys->Find(TextClaim(*header, "kid"));
        if (!key) return fail("signed with an unknown key");
        // The signature covers the first two parts as they were sent, still encoded and with the
        // dot between them, so the text is cut from the token and not built again from the decoded
        // JSON.
        if (!JwksKeySet::VerifyRs256(key, idToken.substr(0, dot2), *signature)) {
            return fail("bad signature");
        }
        std::string issuer = TextClaim(*claims, "iss");
        if (std::find(options_.issuers.begin(), options_.issuers.end(), issuer) ==
            options_.issuers.end()) {
            return fail("wrong issuer");
        }
        if (!HasAudience(*claims)) return fail("wrong audience");
        int64_t skew = options_.clockSkewSeconds;
        auto exp = claims->find("exp");
        if (exp == claims->end() || !exp->is_number()) return fail("no expiry");
        std::optional<int64_t> expiry = TimeClaim(*exp);
        if (!expiry) return fail("exp out of range");
        // The skew extends the life of a token: with exp 1000 and a skew of 60, it passes at 1059
        // and is refused at 1060.
        if (now - skew >= *expiry) return fail("expired");
        // Both claims may be absent, but one that is present must be a usable time. With iat 1000
        // and a skew of 60, the token is accepted from 940 on.
        for (const char* notBefore : {"iat", "nbf"}) {
            auto t = claims->find(notBefore);
            if (t == claims->end()) continue;
            std::optional<int64_t> time = TimeClaim(*t);
            if (!time) return fail(std::string(notBefore) + " out of range");
            if (*time > now + skew)
                return fail(std::string("issued in the future (") + notBefore + ")");
        }
        std::string subject = TextClaim(*claims, "sub");
        if (subject.empty()) return fail("no subject");
        std::string nonce = TextClaim(*claims, "nonce");
        if (nonce.empty()) return fail("no nonce");
        // The name may be empty; only the subject and the nonce are mandatory here.
        return VerifiedIdentity{subject, TextClaim(*claims, "name"), nonce};
    }

  private:
    // The claim may be one string or an array of them; in an array one exact match is enough, and
    // entries that are not strings are skipped.
    bool HasAudience(const json& claims) const {
        auto aud = claims.find("aud");
        if (aud == claims.end()) return false;
        if (aud->is_string()) return aud->get<std::string>() == options_.audience;
        if (!aud->is_array()) return false;
        return std::any_of(aud->begin(), aud->end(), [&](const json& a) {
            return a.is_string() && a.get<std::string>() == options_.audience;
        });
    }

    // The key set, read again first when its file changed since the last read.
    std::shared_ptr<const JwksKeySet> CurrentKeys() const {
        std::lock_guard lock(mutex_);
        FileStamp now = Stamp(options_.jwksFile);
        if (!(now == stamp_)) {
            // The stamp is taken before the file is read and stored even if the read fails. A bad
            // file is thus tried and logged once, not on each sign-in, and a write that lands
            // during the read shows as a new change at the next call.
            stamp_ = now;
            std::string why;
            if (auto fresh = JwksKeySet::Load(options_.jwksFile, &why)) {
                // A new set is put in place and the old one is left untouched, since other threads
                // may still be verifying with it.
                keys_ = std::make_shared<JwksKeySet>(std::move(*fresh));
                LogLine("identity key set reloaded: " + std::to_string(keys_->Size()) + " keys");
            } else {
                LogLine("identity key set not reloaded, keeping the earlier keys: " + why);
            }
        }
        return keys_;
    }

    Rs256VerifierOptions options_;
    mutable std::mutex mutex_;
    mutable FileStamp stamp_;
    mutable std::shared_ptr<const JwksKeySet> keys_;
};

} // namespace

std::unique_ptr<IdentityVerifier> MakeRs256IdentityVerifier(const Rs256VerifierOptions& options,
                                                            std::string* error) {
    auto keys = JwksKeySet::Load(options.jwksFile, error);
    if (!keys) return nullptr;
    return std::make_unique<Rs256IdentityVerifier>(options, std::move(*keys));
}

} // namespace tangle::server
