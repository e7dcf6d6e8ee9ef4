/*
 * Fills the gaps in a legal bundle so that later code finds a document list, ids, checksums and a
 * policy set id. The order matters: the list is built first, then each document's id and checksum
 * are filled in, and the policy set id is hashed last from the types and checksums. Values already
 * present are kept.
 */
#include "LegalBundleNormalizer.h"

#include "Crypto.h"

namespace Bus {

void NormalizeLoginLegalBundle(std::optional<LoginLegalBundleResponseData>& bundle) {
    if (bundle) NormalizeLoginLegalBundle(*bundle);
}

void NormalizeLoginLegalBundle(LoginLegalBundleResponseData& bundle) {
    // An absent list and an empty one count alike; the single fields are used only when no
    // document is listed.
    bool noList = !bundle.documents || bundle.documents->empty();
    bool fromSingleFields = noList && (bundle.terms_of_service || bundle.privacy_policy);
    if (fromSingleFields) {
        LegalDocumentList list;
        list.reserve(2);
        AddNormalizedLegalDocument(&list, "terms_of_service", bundle.terms_of_service);
        AddNormalizedLegalDocument(&list, "privacy_policy", bundle.privacy_policy);
        bundle.documents = std::move(list);
    }
    if (bundle.documents) {
        for (size_t i = 0; i < bundle.documents->size(); ++i) {
            auto& document = (*bundle.documents)[i];
            // Null entries stay in the list and keep their index, so an untyped document after two
            // others is named "legal_document_2".
            if (!document) continue;
            if (IsNullOrEmpty(document->document_id))
                document->document_id = IsNullOrEmpty(document->document_type)
                                            ? "legal_document_" + std::to_string(i)
                                            : *document->document_type;
            if (IsNullOrEmpty(document->checksum))
                document->checksum = LegalDocumentChecksum(*document);
        }
    }
    if (fromSingleFields) {
        // The single fields and the list name the same documents: keep them alike.
        size_t next = 0;
        // Follows the order of the appends above: terms take entry 0 when present, and privacy
        // takes entry 1, or 0 without terms. The copies bring back the ids and checksums just
        // filled in.
        if (bundle.terms_of_service) bundle.terms_of_service = (*bundle.documents)[next++];
        if (bundle.privacy_policy) bundle.privacy_policy = (*bundle.documents)[next];
    }
    if (IsNullOrEmpty(bundle.policy_set_id))
        bundle.policy_set_id = BuildPolicySetId(bundle.documents);
}

// Appends a copy and leaves the source as it was. An absent document adds nothing, which the
// copying back in NormalizeLoginLegalBundle relies on; documentType is used only when the document
// has no type.
void AddNormalizedLegalDocument(LegalDocumentList* documents, const std::string& documentType,
                                const std::optional<LoginLegalDocumentData>& document) {
    if (!documents || !document) return;
    LoginLegalDocumentData copy = *document;
    if (IsNullOrEmpty(copy.document_type)) copy.document_type = documentType;
    documents->push_back(std::move(copy));
}

// Hashes text such as "terms_of_service|abc;privacy_policy|def;", so the order of the list changes
// the id. A list with nothing but null entries gives an empty id, like no list.
std::string BuildPolicySetId(const std::optional<LegalDocumentList>& documents) {
    if (!documents || documents->empty()) return "";
    std::string joined;
    for (const auto& document : *documents) {
        if (!document) continue;
        joined += StrOrEmpty(document->document_type);
        joined += '|';
        joined += StrOrEmpty(document->checksum);
        joined += ';';
    }
    if (joined.empty()) return "";
    return "compat_" + BuildMd5Hex(joined);
}

// The text covers type, raw text and blocks. The id is left out, so filling it in does not alter
// the checksum; changing a key or the way the text is written alters every computed checksum.
std::string LegalChecksumText(const LoginLegalDocumentData& document) {
    using detail::Codec;
    Json object = Json::object();
    object["document_type"] = Codec<NullableString>::Write(document.document_type);
    object["raw_text"] = Codec<NullableString>::Write(document.raw_text);
    object["blocks"] = Codec<decltype(document.blocks)>::Write(document.blocks);
    return detail::Dump(object);
}

std::string LegalDocumentChecksum(const LoginLegalDocumentData& document) {
    return BuildMd5Hex(LegalChecksumText(document));
}

std::string BuildMd5Hex(const NullableString& text) {
    return Crypto::Md5Hex(StrOrEmpty(text));
}

} // namespace Bus
