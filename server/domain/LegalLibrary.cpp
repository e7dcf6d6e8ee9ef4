/*
 * Builds the bundles of all locales up front and afterwards only looks them up. Load walks the
 * locale folders; for each one LoadBundle reads the known document types through LoadDocument,
 * which fills in what the JSON leaves out. The helpers throw, and Load turns the exception into a
 * message and a null result, so a library is handed out complete or not at all. Bundle relies on
 * Load having checked that the fallback locale is there.
 */
#include "server/domain/LegalLibrary.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <wire/Crypto.h>
#include <wire/LegalBundleNormalizer.h>

namespace tangle::server {

namespace {

const char* kDocumentTypes[] = {"terms_of_service", "privacy_policy"};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Cuts at the first dash: "en-us" gives "en". A name without a dash comes back whole, because find
// then yields npos.
std::string Language(const std::string& locale) {
    return locale.substr(0, locale.find('-'));
}

using Runs = std::optional<std::vector<Bus::LoginLegalInlineRunData>>;

// A block's or item's own text, else the text of its runs.
std::string PlainText(const Bus::NullableString& text, const Runs& runs) {
    if (!Bus::IsNullOrEmpty(text)) return *text;
    std::string out;
    if (runs) {
        for (const auto& run : *runs)
            out += Bus::StrOrEmpty(run.text);
    }
    return out;
}

std::string RawText(const Bus::LoginLegalDocumentData& doc) {
    std::string raw;
    for (const auto& block : doc.blocks.value_or(std::vector<Bus::LoginLegalBlockData>{})) {
        std::string part = PlainText(block.text, block.runs);
        // Numbering restarts in each block: an ordered block "You agree to" with items "pay" and
        // "behave" gives the lines "You agree to", "1. pay" and "2. behave".
        int number = 1;
        for (const auto& item : block.items.value_or(std::vector<Bus::LoginLegalListItemData>{})) {
            if (!part.empty()) part += "\n";
            part += (block.ordered ? std::to_string(number++) + ". " : std::string("- ")) +
                    PlainText(item.text, item.runs);
        }
        if (!raw.empty()) raw += "\n\n";
        raw += part;
    }
    return raw;
}

Bus::LoginLegalDocumentData LoadDocument(const std::filesystem::path& file,
                                         const std::string& type) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto read = Bus::ReadJson<Bus::LoginLegalDocumentData>(text.str());
    if (read.Failed()) throw std::runtime_error(file.string() + ": " + read.error);
    if (!read.value) throw std::runtime_error(file.string() + " is empty");
    Bus::LoginLegalDocumentData doc = *read.value;
    doc.document_type = type;
    // The version is settled before the id, which is built from it: privacy_policy without version
    // or id becomes "privacy_policy_v1".
    if (Bus::IsNullOrEmpty(doc.version)) doc.version = "1";
    if (Bus::IsNullOrEmpty(doc.document_id)) doc.document_id = type + "_v" + *doc.version;
    if (Bus::IsNullOrEmpty(doc.raw_text)) doc.raw_text = RawText(doc);
    // Taken last, over the completed document; a checksum given in the file is replaced.
    doc.checksum = Bus::LegalDocumentChecksum(doc);
    return doc;
}

Bus::LoginLegalBundleResponseData LoadBundle(const std::filesystem::path& dir) {
    Bus::LoginLegalBundleResponseData bundle;
    bundle.documents.emplace();
    std::string identity;
    for (const char* type : kDocumentTypes) {
        auto file = dir / (std::string(type) + ".json");
        if (!std::filesystem::exists(file)) continue;
        auto doc = LoadDocument(file, type);
        // The fixed order of kDocumentTypes makes this text reproducible, for example
        // "terms_of_service|1;privacy_policy|2;". Neither locale nor wording enters it, so an edit
        // that keeps the version keeps the policy set id. It must be read before the move below.
        identity += std::string(type) + "|" + *doc.version + ";";
        bundle.documents->push_back(std::move(doc));
    }
    if (bundle.documents->empty()) {
        throw std::runtime_error(dir.string() + " holds no legal document");
    }
    bundle.policy_set_id = "tangle-legal-" + Bus::Crypto::Md5Hex(identity).substr(0, 16);
    return bundle;
}

} // namespace

std::unique_ptr<LegalLibrary> LegalLibrary::Load(const std::filesystem::path& dir,
                                                 std::string* error) {
    auto library = std::make_unique<LegalLibrary>();
    try {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_directory()) continue;
            library->bundles_[Lower(entry.path().filename().string())] = LoadBundle(entry.path());
        }
    } catch (const std::exception& e) {
        if (error) *error = std::string("legal documents: ") + e.what();
        return nullptr;
    }
    // Bundle ends in an at() on this key, which would throw if the folder were missing.
    if (!library->bundles_.count(Lower(FallbackLocale))) {
        if (error) {
            *error =
                "legal documents: no " + std::string(FallbackLocale) + " folder in " + dir.string();
        }
        return nullptr;
    }
    return library;
}

const Bus::LoginLegalBundleResponseData& LegalLibrary::Bundle(const std::string& locale) const {
    std::string wanted = Lower(locale);
    if (auto it = bundles_.find(wanted); it != bundles_.end()) return it->second;
    std::string language = Language(wanted);
    // The map is sorted, so among several locales of one language the first by name wins: "de-at"
    // gets "de-ch" before "de-de".
    for (const auto& [name, bundle] : bundles_) {
        if (!language.empty() && Language(name) == language) return bundle;
    }
    return bundles_.at(Lower(FallbackLocale));
}

} // namespace tangle::server
