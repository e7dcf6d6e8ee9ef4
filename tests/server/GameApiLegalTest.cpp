// The sign-in legal bundle: structured documents per locale with an en-US fallback.
#include <fstream>
#include <wire/LegalBundleNormalizer.h>

#include "ServerFixture.h"
#include "server/domain/LegalLibrary.h"

using servertest::Keys;
using servertest::ServerFixture;

// Nothing is added; the class gives these tests a suite name of their own.
class GameApiLegal : public ServerFixture {};

TEST_F(GameApiLegal, BundleCarriesBothDocumentsWithBlocksRunsListsAndLinks) {
    auto client = NewClient();
    auto answer = client->Get("/api/v1/legal/login-bundle?locale=en-US");
    ASSERT_EQ(answer.Code(), 0) << answer.body;
    const auto& bundle = answer.Data();
    EXPECT_EQ(Keys(bundle),
              (std::vector<std::string>{"policy_set_id", "require_checkbox", "require_reconsent",
                                        "documents", "terms_of_service", "privacy_policy"}));
    // Only the prefix is fixed, because the rest of the id depends on the versions of the
    // documents.
    EXPECT_EQ(bundle["policy_set_id"].get<std::string>().rfind("tangle-legal-", 0), 0u);
    EXPECT_EQ(bundle["require_checkbox"], true);
    ASSERT_EQ(bundle["documents"].size(), 2u);
    // The order is part of the contract: the terms come first and the privacy policy second.
    const auto& terms = bundle["documents"][0];
    EXPECT_EQ(Keys(terms),
              (std::vector<std::string>{"document_type", "document_id", "title", "version",
                                        "effective_at", "checksum", "raw_text", "blocks"}));
    EXPECT_EQ(terms["document_type"], "terms_of_service");
    EXPECT_EQ(bundle["documents"][1]["document_type"], "privacy_policy");
    EXPECT_EQ(terms["checksum"].get<std::string>().size(), 32u);
    EXPECT_NE(terms["raw_text"].get<std::string>().find("Terms of Service"), std::string::npos);

    // The flags collect what occurs anywhere in the two documents. One block cannot show every
    // feature, so they are judged together after the loops.
    bool heading = false, list = false, link = false, bold = false;
    for (const auto& doc : bundle["documents"]) {
        for (const auto& block : doc["blocks"]) {
            // Every block carries the full set of keys whatever its type, so fields that do not
            // apply are present without a usable value, and the code below checks types before
            // reading them.
            EXPECT_EQ(Keys(block), (std::vector<std::string>{"type", "level", "ordered", "text",
                                                             "runs", "items"}));
            heading |= block["type"] == "heading";
            // A list counts only with more than one item, so a list that collapsed into a single
            // item would not pass.
            list |= block["type"] == "list" && block["items"].size() > 1;
            // Runs may be something other than an array, for example on a block that has only
            // items, hence the early return. A run without a link has no string there.
            auto runsOf = [&](const nlohmann::ordered_json& runs) {
                if (!runs.is_array()) return;
                for (const auto& run : runs) {
                    link |= run["link"].is_string();
                    bold |= run["bold"] == true;
                }
            };
            runsOf(block["runs"]);
            // List items hold their own runs, so links and bold text inside a list would be missed
            // if only the block's runs were read.
            if (block["items"].is_array()) {
                for (const auto& item : block["items"])
                    runsOf(item["runs"]);
            }
        }
    }
    EXPECT_TRUE(heading && list && link && bold);

    // The client's own checksum of a served document matches the served one.
    auto read = Bus::ReadJson<Bus::LoginLegalDocumentData>(terms.dump());
    ASSERT_TRUE(read.value) << read.error;
    // The checksum is computed again from the parsed structure, not from the received text. It
    // matches only if reading the document keeps what the checksum covers.
    EXPECT_EQ(Bus::LegalDocumentChecksum(*read.value), terms["checksum"]);
}

// The client never signs in, so a success also shows that a player can read the documents before
// having an account.
TEST_F(GameApiLegal, UnknownOrEmptyLocaleFallsBackAndNeedsNoBearer) {
    auto client = NewClient();
    auto reference = client->Get("/api/v1/legal/login-bundle?locale=en-US");
    // The queries cover no locale, an empty one, an unknown language, another letter case, an
    // escaped path leading out of the directory, and another region of English. Comparing the
    // whole data shows that they get the same bundle as en-US.
    for (std::string query : {"", "?locale=", "?locale=fr-FR", "?locale=EN-us",
                              "?locale=..%2F..%2Fetc", "?locale=en-GB"}) {
        auto answer = client->Get("/api/v1/legal/login-bundle" + query);
        ASSERT_EQ(answer.Code(), 0) << query;
        EXPECT_EQ(answer.Data(), reference.Data()) << query;
    }
}

TEST_F(GameApiLegal, PolicySetIdIsStableAndFollowsDocumentVersions) {
    namespace fs = std::filesystem;
    fs::path legal = dir / "legal";
    // The library is loaded from a small tree of its own, with one directory per locale. Only the
    // terms are written, so a locale without a privacy policy still loads.
    fs::create_directories(legal / "en-US");
    fs::create_directories(legal / "de-DE");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the next Load reads it. Opening it also cuts off the old content.
    auto write = [](const fs::path& file, const std::string& text) { std::ofstream(file) << text; };
    write(legal / "en-US" / "terms_of_service.json",
          R"({"title":"Terms","version":"1","blocks":[{"type":"paragraph","text":"Be kind."}]})");
    write(legal / "de-DE" / "terms_of_service.json",
          R"({"title":"AGB","version":"1","blocks":[{"type":"paragraph","text":"Sei nett."}]})");
    std::string error;
    auto library = tangle::server::LegalLibrary::Load(legal, &error);
    ASSERT_TRUE(library) << error;
    auto again = tangle::server::LegalLibrary::Load(legal, &error);
    // Two loads of unchanged files must agree. An id built from the time or a random number would
    // ask players for consent again after each restart.
    EXPECT_EQ(library->Bundle("de-DE").policy_set_id, again->Bundle("de-DE").policy_set_id);
    // There is no de-AT directory, so another region of the same language is preferred to the
    // en-US fallback.
    EXPECT_EQ(library->Bundle("de-AT").documents->at(0)->title, "AGB") << "same language";
    EXPECT_EQ(library->Bundle("de-DE").policy_set_id, library->Bundle("en-US").policy_set_id)
        << "the same versions in another language need no new consent";
    // The file has no raw text; it is made from the text of the blocks.
    EXPECT_EQ(*library->Bundle("en-US").documents->at(0)->raw_text, "Be kind.");

    // Only the version goes from 1 to 2 and the wording stays, so a changed id can come from
    // nothing but the version.
    write(legal / "en-US" / "terms_of_service.json",
          R"({"title":"Terms","version":"2","blocks":[{"type":"paragraph","text":"Be kind."}]})");
    auto changed = tangle::server::LegalLibrary::Load(legal, &error);
    // The earlier library still holds what it read before the file changed, so it can serve as the
    // old side of the comparison.
    EXPECT_NE(changed->Bundle("en-US").policy_set_id, library->Bundle("en-US").policy_set_id);

    // Blocks must be an array. A broken document fails the whole load, and the error names the
    // file instead of the document being quietly left out.
    write(legal / "en-US" / "terms_of_service.json", R"({"blocks": "oops"})");
    EXPECT_FALSE(tangle::server::LegalLibrary::Load(legal, &error));
    EXPECT_NE(error.find("terms_of_service.json"), std::string::npos) << error;
    // The German directory is still there, yet loading has to fail: without en-US there would be
    // nothing to fall back on.
    fs::remove_all(legal / "en-US");
    EXPECT_FALSE(tangle::server::LegalLibrary::Load(legal, &error));
    EXPECT_NE(error.find("en-US"), std::string::npos) << error;
}
