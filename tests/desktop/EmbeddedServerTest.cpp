// The desktop program's own game server: it starts on a free loopback port, creates its
// secrets once (owner-only files) and keeps them across restarts, and answers like the real
// server (an unsigned request is refused).
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/embedded/EmbeddedServer.h"
#include "host/engine/Engine.h"
#include "host/objects/UserData.h"

using tangle::embedded::EmbeddedServer;
namespace fs = std::filesystem;

namespace {

// A file that is missing or holds bad JSON makes parse throw, which fails the calling test.
nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

// Returns the HTTP status and appends the response to body. A transfer that fails leaves the
// status at 0, so a server that does not answer cannot pass for one that answers 401.
long Get(const std::string& url, std::string& body) {
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
    // The plus turns the lambda into a plain function pointer, which the variadic curl_easy_setopt
    // needs. The callback must return the full byte count, or curl aborts the transfer.
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(p, s * n);
            return s * n;
        });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    return status;
}

// Keeps only the permission bits, so a regular file of mode 0100600 gives 0600. For a missing path
// the zeroed struct gives 0, which matches none of the expected modes.
mode_t Mode(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(EmbeddedServer, StartsOnLoopbackWithPrivateSettingsKeptAcrossRestarts) {
    fs::path dir = fs::temp_directory_path() / ("tangle-embedded-" + std::to_string(getpid()));
    fs::remove_all(dir);
    std::string error, firstSecret;
    {
        // The server lives only in this block, so it is destroyed before the second start on the
        // same folder.
        auto server = EmbeddedServer::Start(dir, &error);
        ASSERT_NE(server, nullptr) << error;
        EXPECT_EQ(Mode(dir / "server" / "settings.json"), 0600u);
        EXPECT_EQ(Mode(server->clientSettingsFile()), 0600u);
        auto client = ReadJson(server->clientSettingsFile());
        EXPECT_EQ(client["gameServerBaseUrl"], server->baseUrl());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(server->baseUrl().rfind("http://127.0.0.1:", 0), 0u);
        firstSecret = client["appSecret"];
        EXPECT_GE(firstSecret.size(), 32u);
        std::string body;
        EXPECT_EQ(Get(server->baseUrl() + "/api/v1/legal/login-bundle?locale=en-US", body), 401);
        // Parsing without exceptions lets a body that is not JSON fail the next assertion with its
        // text shown.
        auto envelope = nlohmann::json::parse(body, nullptr, false);
        ASSERT_FALSE(envelope.is_discarded()) << body;
        EXPECT_NE(envelope["code"], 0);
    }
    auto again = EmbeddedServer::Start(dir, &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(ReadJson(again->clientSettingsFile())["appSecret"], firstSecret);
    again.reset();
    fs::remove_all(dir);
}

// Under umask 000 the data folder, its parents and the server folder are still the user's
// alone; a server folder that others can write is refused rather than used.
TEST(EmbeddedServer, DataFoldersArePrivateWhateverTheUmaskAndAnOpenServerFolderIsRefused) {
    fs::path root = fs::temp_directory_path() / ("tangle-umask-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::path data = root / "share" / "tangle";
    // The mask belongs to the whole process, so it is put back before the assertion on the server,
    // which can leave the test early.
    mode_t before = ::umask(0);
    std::string error;
    {
        host::Engine engine;
        host::UseUserStorage(engine, data, &error);
        auto server = EmbeddedServer::Start(data, &error);
        ::umask(before);
        ASSERT_NE(server, nullptr) << error;
    }
    ::umask(before);
    EXPECT_EQ(Mode(root), 0700u);
    EXPECT_EQ(Mode(data), 0700u);
    EXPECT_EQ(Mode(data / "server"), 0700u);

    fs::permissions(data / "server", fs::perms::all);
    EXPECT_EQ(EmbeddedServer::Start(data, &error), nullptr);
    EXPECT_NE(error.find("can be written by other users"), std::string::npos) << error;
    // Mode 0740 lets the group read but not write, so the same folder is accepted again: the
    // refusal is about writing by others.
    fs::permissions(data / "server", fs::perms::owner_all | fs::perms::group_read);
    error.clear();
    EXPECT_NE(EmbeddedServer::Start(data, &error), nullptr) << error;
    fs::remove_all(root);
}
