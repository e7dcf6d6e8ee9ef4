/*
 * Answers GET requests with generated bodies held in memory or with files below one root folder. A
 * request path is first looked up among the generated bodies; failing that it is turned into a
 * relative path, resolved through symbolic links and checked to lie inside the root. The file is
 * then loaded through a cache that keeps its bytes, gzip form and validators until its size or
 * time of change differs. The validators let a repeated request end in a 304 without a body. The
 * mutex guards only the cache.
 */
#include "server/web/WebFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/TextFile.h"
#include "server/http/ServerLog.h"
#include "server/web/Gzip.h"

namespace tangle::server {

namespace fs = std::filesystem;

namespace {

// The largest file served: the game's packaged assets are a few tens of megabytes.
constexpr size_t MaxFileBytes = 256u * 1024 * 1024;
// Below this, compressing saves less than the header lines it costs.
constexpr size_t MinCompressBytes = 512;
// "no-cache" lets a browser keep its copy but makes it ask again before each use, which the ETag
// then answers cheaply.
constexpr const char* RevalidateEachUse = "no-cache";
// Fit only for names that change with their content, because a browser won't ask again for the
// whole year.
constexpr const char* KeptForAYear = "public, max-age=31536000, immutable";

struct MediaType {
    const char* extension;
    const char* type;
    bool compressible;
};

constexpr MediaType MediaTypes[] = {
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".json", "application/json", true},
    {".css", "text/css; charset=utf-8", true},
    {".svg", "image/svg+xml", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".webmanifest", "application/manifest+json", true},
    {".png", "image/png", false},
    {".jpg", "image/jpeg", false},
    {".ico", "image/x-icon", false},
    {".woff2", "font/woff2", false},
};

// The extension is matched in lower case, so "A.PNG" finds ".png". Null means an unlisted type,
// which callers serve as application/octet-stream and leave uncompressed.
const MediaType* FindMediaType(const fs::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const MediaType& type : MediaTypes)
        if (extension == type.extension) return &type;
    return nullptr;
}

// Whether a file name carries a content hash: a part of 8 or more hexadecimal digits between
// two dots, as the build names the files that change with every build.
bool NameCarriesHash(const std::string& name) {
    // In "app.0123abcd.js" the dots at 3 and 12 enclose eight hexadecimal digits, so the name
    // counts as hashed. "app.js" has no second dot and doesn't. Upper-case digits don't match.
    size_t start = name.find('.');
    while (start != std::string::npos) {
        size_t end = name.find('.', start + 1);
        if (end == std::string::npos) return false;
        std::string_view part(name.data() + start + 1, end - start - 1);
        if (part.size() >= 8 &&
            part.find_first_not_of("0123456789abcdef") == std::string_view::npos)
            return true;
        // The dot that closes one part opens the next, so no part is skipped.
        start = end;
    }
    return false;
}

// Compares whole path components, not characters: with root /srv/web, /srv/web/a.js is inside but
// /srv/website/a.js is not. The root itself is not inside either. Both paths must be canonical
// already, as nothing here resolves ".." or links.
bool IsInside(const fs::path& root, const fs::path& file) {
    auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end() && fileAt != file.end();
}

// A quoted validator from what identifies the file's version: its size and time of change.
std::string MakeETag(uintmax_t size, fs::file_time_type changed, const char* form) {
    char text[80];
    std::snprintf(text, sizeof text, "\"%jx-%llx%s\"", size,
                  static_cast<unsigned long long>(changed.time_since_epoch().count()), form);
    return text;
}

// Whether If-None-Match names `etag` (a list of validators, weak ones compared weakly, or "*").
bool Matches(std::string_view ifNoneMatch, const std::string& etag) {
    while (!ifNoneMatch.empty()) {
        size_t comma = ifNoneMatch.find(',');
        std::string_view tag = ifNoneMatch.substr(0, comma);
        ifNoneMatch = comma == std::string_view::npos ? "" : ifNoneMatch.substr(comma + 1);
        while (!tag.empty() && tag.front() == ' ')
            tag.remove_prefix(1);
        while (!tag.empty() && tag.back() == ' ')
            tag.remove_suffix(1);
        // The weak mark is dropped, so W/"x" matches "x", the comparison If-None-Match calls for.
        if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
        if (tag == "*" || tag == etag) return true;
    }
    return false;
}

HttpResponse PlainAnswer(int status, std::string text) {
    return HttpResponse{status, std::move(text) + "\n", "text/plain; charset=utf-8", {}};
}

// The opener and embedder policies together make a page cross-origin isolated, which browsers
// require before they offer it SharedArrayBuffer.
void AddIsolation(HttpResponse& answer) {
    answer.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    answer.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    answer.headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
}

} // namespace

// One version of one file, as read: its bytes, their gzip form when that is smaller, and the
// validators of both.
struct WebFiles::Entry {
    // The size and the time of change decide whether a cached entry still stands for the file on
    // disk.
    uintmax_t size = 0;
    fs::file_time_type changed;
    std::string contentType;
    std::string cacheControl;
    std::string bytes;
    std::optional<std::string> gzip;
    std::string etag;     // of the bytes
    std::string gzipEtag; // of the gzip form
};

std::unique_ptr<WebFiles> WebFiles::Open(const fs::path& folder, std::string* error) {
    std::error_code ec;
    // The root is kept in canonical form because IsInside compares it with canonical file paths; a
    // root reached through a link would otherwise match none of them.
    fs::path root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root, ec)) {
        if (error) *error = "--web " + folder.string() + ": not a folder";
        return nullptr;
    }
    if (!fs::exists(root / "index.html", ec))
        LogLine("warning: " + root.string() + " has no index.html (build it: ./tangle web)");
    return std::unique_ptr<WebFiles>(new WebFiles(root));
}

// A second call with the same path replaces the first body. The path is matched exactly as
// requested, leading slash included. Serve reads this map without a lock, so add everything before
// requests are served on other threads.
void WebFiles::AddGenerated(const std::string& path, std::string body, std::string contentType) {
    generated_[path] = Generated{std::move(body), std::move(contentType)};
}

std::string WebFiles::ContentType(const fs::path& file) {
    const MediaType* type = FindMediaType(file);
    return type ? type->type : "application/octet-stream";
}

// Turns "/" into "index.html" and "/a/" into "a/index.html". An empty segment, as in "/a//b", is
// refused. The result is only well formed: the caller still has to resolve links and check that
// the file exists.
std::optional<fs::path> WebFiles::RelativeFile(const std::string& requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
    std::string path = requestPath.substr(1);
    if (path.empty() || path.back() == '/') path += "index.html";
    fs::path relative;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view segment(path.data() + start, end - start);
        // "." and ".." included: no hidden files, no climbing out of the folder.
        if (segment.empty() || segment.front() == '.' ||
            segment.find_first_of(std::string_view("\\\0:", 3)) != std::string_view::npos)
            return std::nullopt;
        relative /= std::string(segment);
        start = end + 1;
    }
    return relative;
}

std::shared_ptr<const WebFiles::Entry> WebFiles::Load(const fs::path& file) const {
    std::error_code ec;
    auto entry = std::make_shared<Entry>();
    // Size and time are taken before the bytes are read. If the file is changed meanwhile, the
    // entry carries the older stamp, so the next call sees a difference and reads again.
    entry->size = fs::file_size(file, ec);
    if (!ec) entry->changed = fs::last_write_time(file, ec);
    if (ec) return nullptr;
    {
        // The lock is released before reading and compressing, so a slow file doesn't hold up
        // others. Two threads may therefore load the same file at once; the later one's entry
        // stays in the cache, and shared ownership keeps the other alive while in use.
        std::lock_guard lock(mutex_);
        auto cached = cache_.find(file);
        if (cached != cache_.end() && cached->second->size == entry->size &&
            cached->second->changed == entry->changed)
            return cached->second;
    }
    std::string fault;
    auto bytes = base::ReadTextFile(file, MaxFileBytes, &fault);
    if (!bytes) {
        LogLine("cannot serve " + file.string() + ": " + fault);
        return nullptr;
    }
    const MediaType* type = FindMediaType(file);
    entry->contentType = type ? type->type : "application/octet-stream";
    entry->cacheControl =
        NameCarriesHash(file.filename().string()) ? KeptForAYear : RevalidateEachUse;
    entry->bytes = std::move(*bytes);
    entry->etag = MakeETag(entry->size, entry->changed, "");
    if (type && type->compressible && entry->bytes.size() >= MinCompressBytes) {
        // The build's own compressed copy, when it is as new as the file and inside the folder.
        fs::path copy = fs::canonical(fs::path(file) += ".gz", ec);
        if (!ec && IsInside(root_, copy) && fs::is_regular_file(copy, ec) &&
            fs::last_write_time(copy, ec) >= entry->changed && !ec)
            entry->gzip = base::ReadTextFile(copy, MaxFileBytes, &fault);
        // Also reached when the prebuilt copy could not be read.
        if (!entry->gzip) entry->gzip = GzipCompress(entry->bytes);
        if (entry->gzip && entry->gzip->size() >= entry->bytes.size()) entry->gzip.reset();
        // The two forms differ in bytes, so each needs its own validator.
        entry->gzipEtag = MakeETag(entry->size, entry->changed, "-gzip");
    }
    std::lock_guard lock(mutex_);
    cache_[file] = entry;
    return entry;
}

HttpResponse WebFiles::Serve(const HttpRequest& request) const {
    if (request.method != "GET") {
        HttpResponse refusal = PlainAnswer(405, request.path + " takes GET");
        refusal.headers.emplace_back("Allow", "GET");
        return refusal;
    }
    // Generated bodies come first and hide a file of the same path.
    if (auto made = generated_.find(request.path); made != generated_.end()) {
        HttpResponse answer{200, made->second.body, made->second.contentType, {}};
        answer.headers.emplace_back("Cache-Control", "no-store");
        AddIsolation(answer);
        return answer;
    }
    auto relative = RelativeFile(request.path);
    std::error_code ec;
    fs::path file = relative ? fs::canonical(root_ / *relative, ec) : fs::path();
    // Symbolic links are followed, but only to files that are inside the folder themselves.
    if (!relative || ec || !IsInside(root_, file) || !fs::is_regular_file(file, ec))
        return PlainAnswer(404, "not found: " + request.path);
    auto entry = Load(file);
    if (!entry) return PlainAnswer(500, "cannot read " + request.path);

    bool gzip = entry->gzip && AcceptsGzip(request.Header("Accept-Encoding"));
    // The validator must belong to the form this client would get, as it is both sent and compared
    // below.
    const std::string& etag = gzip ? entry->gzipEtag : entry->etag;
    HttpResponse answer{200, "", entry->contentType, {}};
    answer.headers.emplace_back("Cache-Control", entry->cacheControl);
    answer.headers.emplace_back("ETag", etag);
    // Sent even with the plain form, so that a shared cache keeps the two apart.
    if (entry->gzip) answer.headers.emplace_back("Vary", "Accept-Encoding");
    AddIsolation(answer);
    // The 304 leaves with the caching headers already added, but with no body or Content-Encoding.
    if (Matches(request.Header("If-None-Match"), etag)) {
        answer.status = 304;
        return answer;
    }
    if (gzip) answer.headers.emplace_back("Content-Encoding", "gzip");
    answer.body = gzip ? *entry->gzip : entry->bytes;
    return answer;
}

} // namespace tangle::server
