/*
 * Reads small JSON legal bundles, runs NormalizeLoginLegalBundle on them in place and checks what
 * it filled in. The steps build on each other: the document list comes first, then the ids and
 * checksums of its entries, then the policy set id, which is hashed from the documents' types and
 * checksums. Expected hashes are built in the tests from the exact input text, so a change to that
 * text's layout shows up as a different id.
 */
#include <gtest/gtest.h>

#include <wire/Crypto.h>
#include <wire/LegalBundleNormalizer.h>

using namespace Bus;

namespace {

// A failed read is reported but does not stop the test: the caller gets a default bundle and goes
// on to its own checks.
LoginLegalBundleResponseData Read(const std::string& json) {
    auto r = ReadJson<LoginLegalBundleResponseData>(json);
    EXPECT_TRUE(r.value) << r.error;
    return r.value.value_or(LoginLegalBundleResponseData{});
}

// The block leaves out level, ordered, italic, underline and link. The checksum text below spells
// them out with their defaults, so defaults are part of what is hashed.
const char* TermsOnly = R"({"terms_of_service":{"title":"Terms","raw_text":"Play fair.",
    "blocks":[{"type":"paragraph","text":"Play fair.","runs":[{"text":"Play fair.","bold":true}]}]}})";

// The checksum input written out by hand, so the writer is checked against the text itself.
const char* TermsChecksumText =
    R"({"document_type":"terms_of_service","raw_text":"Play fair.","blocks":[{"type":"paragraph",)"
    R"("level":1,"ordered":false,"text":"Play fair.","runs":[{"text":"Play fair.","bold":true,)"
    R"("italic":false,"underline":false,"link":null}],"items":null}]})";

} // namespace

TEST(LegalBundleNormalizer, SingleTermsBecomeTheDocumentList) {
    auto bundle = Read(TermsOnly);
    NormalizeLoginLegalBundle(bundle);
    ASSERT_TRUE(bundle.documents);
    ASSERT_EQ(bundle.documents->size(), 1u);
    const auto& doc = *(*bundle.documents)[0];
    EXPECT_EQ(doc.document_type, "terms_of_service");
    EXPECT_EQ(doc.document_id, "terms_of_service");
    EXPECT_EQ(doc.checksum, Crypto::Md5Hex(TermsChecksumText));
    // The id hashes one "type|checksum;" piece per document and puts "compat_" in front, so a new
    // checksum leads to a new id.
    EXPECT_EQ(bundle.policy_set_id,
              "compat_" + Crypto::Md5Hex("terms_of_service|" + *doc.checksum + ";"));
    // The single field the list was made from gets the checksum as well.
    EXPECT_EQ(bundle.terms_of_service->checksum, doc.checksum);

    // A second, separate read must give the same id, so nothing but the content may enter the
    // hash.
    auto again = Read(TermsOnly);
    NormalizeLoginLegalBundle(again);
    EXPECT_EQ(again.policy_set_id, bundle.policy_set_id);
}

TEST(LegalBundleNormalizer, ChecksumTextWritesNullsAndNonAsciiAsTheyAre) {
    LoginLegalDocumentData doc;
    doc.raw_text = "Règles \"fair\"\n";
    EXPECT_EQ(LegalChecksumText(doc),
              "{\"document_type\":null,\"raw_text\":\"Règles \\\"fair\\\"\\n\",\"blocks\":null}");
    EXPECT_EQ(LegalDocumentChecksum(doc), Crypto::Md5Hex(LegalChecksumText(doc)));
}

TEST(LegalBundleNormalizer, BothSingleDocumentsKeepTermsFirst) {
    // Privacy comes first in the text, yet terms must lead the list: the order decides the hashed
    // text, so it may not follow the sender's key order.
    auto bundle =
        Read(R"({"privacy_policy":{"raw_text":"p"},"terms_of_service":{"raw_text":"t"}})");
    NormalizeLoginLegalBundle(bundle);
    ASSERT_EQ(bundle.documents->size(), 2u);
    EXPECT_EQ((*bundle.documents)[0]->document_type, "terms_of_service");
    EXPECT_EQ((*bundle.documents)[1]->document_type, "privacy_policy");
    EXPECT_EQ((*bundle.documents)[1]->document_id, "privacy_policy");
}

TEST(LegalBundleNormalizer, ListWinsOverSingleFieldsAndIdsCountAbsentEntries) {
    auto bundle = Read(R"({"documents":[{"document_type":"terms_of_service","document_id":"tos-3",
        "checksum":"abc"},null,{"raw_text":"x"}],"terms_of_service":{"raw_text":"ignored"}})");
    NormalizeLoginLegalBundle(bundle);
    ASSERT_EQ(bundle.documents->size(), 3u);
    EXPECT_EQ((*bundle.documents)[0]->document_id, "tos-3");
    EXPECT_EQ((*bundle.documents)[0]->checksum, "abc");
    // The null entry stays in its place, and the next document is numbered by its position, 2, not
    // by how many documents came before it.
    EXPECT_FALSE((*bundle.documents)[1]);
    EXPECT_EQ((*bundle.documents)[2]->document_id, "legal_document_2");
    EXPECT_EQ((*bundle.documents)[2]->checksum,
              Crypto::Md5Hex(R"({"document_type":null,"raw_text":"x","blocks":null})"));
    // The null entry adds nothing to the hashed text, while the document without a type adds an
    // empty type before its bar.
    EXPECT_EQ(bundle.policy_set_id,
              "compat_" + Crypto::Md5Hex("terms_of_service|abc;|" +
                                         *(*bundle.documents)[2]->checksum + ";"));
}

TEST(LegalBundleNormalizer, GivenPolicySetIdIsKept) {
    auto bundle = Read(R"({"policy_set_id":"set-7","documents":[{"raw_text":"changed"}]})");
    NormalizeLoginLegalBundle(bundle);
    EXPECT_EQ(bundle.policy_set_id, "set-7");
}

// With no document to hash the id is plain "", without the "compat_" prefix. A list holding only
// null counts as empty too.
TEST(LegalBundleNormalizer, EmptyBundlesGetAnEmptyPolicySetId) {
    for (const char* json : {"{}", R"({"documents":[]})", R"({"documents":[null]})"}) {
        auto bundle = Read(json);
        NormalizeLoginLegalBundle(bundle);
        EXPECT_EQ(bundle.policy_set_id, "") << json;
    }
    std::optional<LoginLegalBundleResponseData> missing;
    NormalizeLoginLegalBundle(missing);
    EXPECT_FALSE(missing);
}

TEST(LegalBundleNormalizer, Md5HexOfAbsentTextIsThatOfEmptyText) {
    EXPECT_EQ(BuildMd5Hex(std::nullopt), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(BuildMd5Hex(NullableString("abc")), "900150983cd24fb0d6963f7d28e17f72");
}
