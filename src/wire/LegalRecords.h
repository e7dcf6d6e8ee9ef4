// Wire records of the sign-in legal bundle: a set of documents (terms of service, privacy
// policy …), each with its plain text and its structured blocks. Older servers send the two
// documents as single fields instead of the list; LegalBundleNormalizer.h completes both.
#pragma once

#include "Record.h"

namespace Bus {

struct LoginLegalInlineRunData {
    NullableString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    NullableString link;
    TANGLE_RECORD(LoginLegalInlineRunData, text, bold, italic, underline, link)
};

struct LoginLegalListItemData {
    NullableString text;
    std::optional<std::vector<LoginLegalInlineRunData>> runs;
    TANGLE_RECORD(LoginLegalListItemData, text, runs)
};

struct LoginLegalBlockData {
    NullableString type;
    int32_t level = 1;
    bool ordered = false;
    NullableString text;
    std::optional<std::vector<LoginLegalInlineRunData>> runs;
    std::optional<std::vector<LoginLegalListItemData>> items;
    TANGLE_RECORD(LoginLegalBlockData, type, level, ordered, text, runs, items)
};

struct LoginLegalDocumentData {
    NullableString document_type; // "terms_of_service", "privacy_policy", …
    NullableString document_id;
    NullableString title;
    NullableString version;
    NullableString effective_at;
    NullableString checksum;
    NullableString raw_text;
    std::optional<std::vector<LoginLegalBlockData>> blocks;
    TANGLE_RECORD(LoginLegalDocumentData, document_type, document_id, title, version, effective_at,
                  checksum, raw_text, blocks)
};

struct LoginLegalBundleResponseData {
    NullableString policy_set_id;
    bool require_checkbox = true;
    bool require_reconsent = true;
    // Entries may be null; positions count them.
    std::optional<std::vector<std::optional<LoginLegalDocumentData>>> documents;
    std::optional<LoginLegalDocumentData> terms_of_service;
    std::optional<LoginLegalDocumentData> privacy_policy;
    TANGLE_RECORD(LoginLegalBundleResponseData, policy_set_id, require_checkbox, require_reconsent,
                  documents, terms_of_service, privacy_policy)
};

} // namespace Bus
