// The sign-in legal documents per locale, read once from <dir>/<locale>/ (the files
// terms_of_service.json and privacy_policy.json, each a legal document record with
// structured blocks). Each document is completed on load (type, id, plain text from the
// blocks, checksum), and each locale's bundle gets a policy set id derived from the
// documents' types and versions, so it stays stable across restarts and locales and changes
// when a document's version does.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <wire/LegalRecords.h>

namespace tangle::server {

class LegalLibrary {
  public:
    static constexpr const char* FallbackLocale = "en-US";

    // Fails when the folder cannot be read, a document is malformed, or the fallback
    // locale is missing.
    static std::unique_ptr<LegalLibrary> Load(const std::filesystem::path& dir, std::string* error);

    // The bundle of the locale: exact match (ignoring case), else a locale of the same
    // language, else the fallback.
    const Bus::LoginLegalBundleResponseData& Bundle(const std::string& locale) const;

  private:
    std::map<std::string, Bus::LoginLegalBundleResponseData> bundles_; // by lower-case locale
};

} // namespace tangle::server
