// Completes a legal bundle the way every reader sees it: the older single-document fields
// become the document list, each document gets an id and a checksum when it has none, and
// the bundle gets a policy set id derived from its documents when the server sent none.
// The checksum is the MD5 of a fixed JSON text, so client and server compute the same value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "LegalRecords.h"

namespace Bus {

using LegalDocumentList = std::vector<std::optional<LoginLegalDocumentData>>;

// Completes the bundle in place; a missing bundle stays missing.
void NormalizeLoginLegalBundle(std::optional<LoginLegalBundleResponseData>& bundle);
void NormalizeLoginLegalBundle(LoginLegalBundleResponseData& bundle);

// Appends the document, giving it documentType when its own type is empty; nothing when
// either is missing.
void AddNormalizedLegalDocument(LegalDocumentList* documents, const std::string& documentType,
                                const std::optional<LoginLegalDocumentData>& document);

// "" for no documents; else "compat_" + MD5 of "type|checksum;" over the present documents
// ("" when that text is empty).
std::string BuildPolicySetId(const std::optional<LegalDocumentList>& documents);

// The JSON text the checksum is taken over: {"document_type":…,"raw_text":…,"blocks":…}.
std::string LegalChecksumText(const LoginLegalDocumentData& document);
std::string LegalDocumentChecksum(const LoginLegalDocumentData& document);

// Lower-case hex MD5 of the UTF-8 bytes; an absent text counts as "".
std::string BuildMd5Hex(const NullableString& text);

} // namespace Bus
