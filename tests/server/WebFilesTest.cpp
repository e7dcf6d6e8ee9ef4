// tangle-server --web: the browser game's files over real HTTP beside the API, their types,
// compression, caching and the folder's boundary.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "ServerFixture.h"
#include "server/web/Gzip.h"
#include "server/web/WebFiles.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string Gunzip(const std::string& bytes) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    EXPECT_EQ(result, Z_STREAM_END);
    return out;
}

// A page worth compressing: its text repeats.
const std::string Page = "<!doctype html><title>Tangle</title>" + std::string(4000, 'x');

class WebFilesTest : public ServerFixture {
  protected:
    void SetUp() override {
        Write(site / "index.html", Page);
        Write(site / "index.0123abcd.js", "var Module = {};" + std::string(2000, ' '));
        Write(site / "index.0123abcd.wasm", std::string("\0asm", 4) + std::string(3000, '\1'));
        Write(site / "index.data", std::string(5000, 'd'));
        Write(site / "logo.png", std::string(2000, 'p'));
        Write(site / "sub" / "index.html", "sub page");
        Write(site / ".hidden", "hidden");
        Write(outside / "secret.txt", "the secret content");
        fs::create_symlink(outside / "secret.txt", site / "escape.txt");
        fs::create_symlink(site / "index.data", site / "alias.data");
        settings.webDir = site;
        ServerFixture::SetUp();
        client = std::make_unique<ApiClient>(server->Port());
    }

    ApiAnswer Get(const std::string& path, std::map<std::string, std::string> headers = {}) {
        return client->Raw("GET", path, "", headers);
    }

    fs::path site = dir / "site";
    fs::path outside = dir / "outside";
    std::unique_ptr<ApiClient> client;
};

TEST_F(WebFilesTest, EachFileHasItsTypeAndCachingRule) {
    struct Case {
        const char* path;
        const char* type;
        const char* caching;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "no-cache"},
        {"/index.html", "text/html; charset=utf-8", "no-cache"},
        {"/index.0123abcd.js", "text/javascript; charset=utf-8",
         "public, max-age=31536000, immutable"},
        {"/index.0123abcd.wasm", "application/wasm", "public, max-age=31536000, immutable"},
        {"/index.data", "application/octet-stream", "no-cache"},
        {"/logo.png", "image/png", "no-cache"},
        {"/sub/", "text/html; charset=utf-8", "no-cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ApiAnswer answer = Get(c.path);
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.headers["content-type"], c.type);
        EXPECT_EQ(answer.headers["cache-control"], c.caching);
        EXPECT_FALSE(answer.headers["etag"].empty());
        // What shared-memory threads would need, on every file.
        EXPECT_EQ(answer.headers["cross-origin-opener-policy"], "same-origin");
        EXPECT_EQ(answer.headers["cross-origin-embedder-policy"], "require-corp");
        EXPECT_EQ(answer.headers["x-content-type-options"], "nosniff");
    }
    EXPECT_EQ(Get("/").body, Page);
    EXPECT_EQ(Get("/sub/").body, "sub page");
}

TEST_F(WebFilesTest, CompressesForABrowserThatTakesGzip) {
    struct Case {
        const char* acceptEncoding; // nullptr: no such header
        bool gzip;
    } cases[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, gzip;q=0.8", true},
        {"*", true},
        {nullptr, false},
        {"identity", false},
        {"gzip;q=0", false},
        {"gzip;q=0.000, *", false},
        {"br", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acceptEncoding ? c.acceptEncoding : "(none)");
        std::map<std::string, std::string> headers;
        if (c.acceptEncoding) headers["Accept-Encoding"] = c.acceptEncoding;
        ApiAnswer answer = Get("/index.html", headers);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.headers["vary"], "Accept-Encoding");
        if (c.gzip) {
            EXPECT_EQ(answer.headers["content-encoding"], "gzip");
            EXPECT_LT(answer.body.size(), Page.size());
            EXPECT_EQ(Gunzip(answer.body), Page);
        } else {
            EXPECT_EQ(answer.headers.count("content-encoding"), 0u);
            EXPECT_EQ(answer.body, Page);
        }
    }
    // A picture is compressed already: sent as it is.
    ApiAnswer png = Get("/logo.png", {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(png.headers.count("content-encoding"), 0u);
    EXPECT_EQ(png.headers.count("vary"), 0u);
}

TEST_F(WebFilesTest, UsesTheBuildsCompressedCopyOnlyWhileItIsCurrent) {
    // A copy the server could not have made itself shows which one was sent.
    std::string copy = *tangle::server::GzipCompress(std::string(5000, 'd'));
    copy[9] = char(0xff); // the header's system byte: "unknown", the same content
    Write(site / "index.data.gz", copy);
    ApiAnswer fresh = Get("/index.data", {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(fresh.body, copy);
    // The file changed after its copy was made: the copy is stale, the server compresses anew.
    Write(site / "index.data", std::string(6000, 'e'));
    fs::last_write_time(site / "index.data",
                        fs::last_write_time(site / "index.data.gz") + std::chrono::seconds(5));
    ApiAnswer changed = Get("/index.data", {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(Gunzip(changed.body), std::string(6000, 'e'));
}

TEST_F(WebFilesTest, RevalidatesByETag) {
    ApiAnswer first = Get("/index.html", {{"Accept-Encoding", "gzip"}});
    std::string etag = first.headers["etag"];
    ASSERT_FALSE(etag.empty());
    ApiAnswer same = Get("/index.html", {{"Accept-Encoding", "gzip"}, {"If-None-Match", etag}});
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.body.empty());
    EXPECT_EQ(same.headers["etag"], etag);
    // The uncompressed form is another representation with a validator of its own.
    ApiAnswer plain = Get("/index.html", {{"If-None-Match", etag}});
    EXPECT_EQ(plain.status, 200);
    EXPECT_NE(plain.headers["etag"], etag);
    // A new build of the page is a new version.
    Write(site / "index.html", Page + "<p>new</p>");
    fs::last_write_time(site / "index.html",
                        fs::last_write_time(site / "index.html") + std::chrono::seconds(5));
    ApiAnswer changed = Get("/index.html", {{"If-None-Match", plain.headers["etag"]}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, Page + "<p>new</p>");
}

TEST_F(WebFilesTest, ServesNothingOutsideTheFolder) {
    const char* refused[] = {
        "/../outside/secret.txt",
        "/%2e%2e/outside/secret.txt",
        "/sub/../../outside/secret.txt",
        "/sub/%2E%2E/%2E%2E/outside/secret.txt",
        "//etc/passwd",
        "/sub/..%5c..%5csecret.txt",
        "/.hidden",
        "/escape.txt",
        "/missing.js",
        "/sub",
        "/index.html%00.png",
        "/sub//index.html",
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        ApiAnswer answer = Get(path);
        EXPECT_EQ(answer.status, 404) << answer.body;
        EXPECT_EQ(answer.body.find("secret content"), std::string::npos);
    }
    // A link to a file inside the folder is that file.
    EXPECT_EQ(Get("/alias.data").body, std::string(5000, 'd'));
    ApiAnswer post = client->Raw("POST", "/index.html", "x", {});
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.headers["allow"], "GET");
}

TEST_F(WebFilesTest, TheApiKeepsItsPaths) {
    ApiAnswer health = Get("/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.Code(), 0) << health.body;
    ApiAnswer unknown = Get("/api/v1/none");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_NE(unknown.Code(), -1) << "the API's envelope, not a file's 404: " << unknown.body;
}

TEST_F(WebFilesTest, ThePageLearnsTheServerAndOnLoopbackItsDevelopmentKeys) {
    ApiAnswer answer = Get("/client-settings.json");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers["cache-control"], "no-store");
    EXPECT_EQ(answer.json.value("appId", ""), settings.appId);
    EXPECT_EQ(answer.json.value("googleWebClientId", ""), settings.webClientId);
    EXPECT_EQ(answer.json.value("devIdentityKey", ""), settings.identityKey);
    EXPECT_EQ(answer.json.value("devStoreKey", ""), settings.storeKey);
    // The page's own origin is the server's address.
    EXPECT_FALSE(answer.json.contains("gameServerBaseUrl"));
}

TEST_F(WebFilesTest, AServerOthersReachKeepsTheKeys) {
    settings.insecureDevIdentity = true;
    std::string error;
    auto open = tangle::server::Server::Start(settings, dir / "open.db", &error, "0.0.0.0:0");
    ASSERT_TRUE(open) << error;
    ApiClient other(open->Port());
    ApiAnswer answer = other.Raw("GET", "/client-settings.json", "", {});
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json.value("appId", ""), settings.appId);
    EXPECT_FALSE(answer.json.contains("devIdentityKey")) << answer.body;
    EXPECT_FALSE(answer.json.contains("devStoreKey")) << answer.body;
    open->Stop();
}

TEST(WebFilesOpen, RefusesAFolderThatIsNotThere) {
    std::string error;
    EXPECT_FALSE(tangle::server::WebFiles::Open("/nonexistent/tangle-web", &error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

} // namespace
} // namespace servertest
