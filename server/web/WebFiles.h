// The browser game served from one folder beside the API, so that a phone needs no other
// server: each file with its media type, gzip-compressed for a browser that takes it (a
// compressed copy FILE.gz beside it is used when it is current, else the server compresses once
// and keeps the result), with an ETag to revalidate against and a caching rule by name: a name
// carrying a content hash ("index.3f2a9c1b.wasm") never changes and is kept a year, any other
// (index.html first of all) is revalidated on each use. Every answer carries the headers that
// isolate the page from other origins, which shared-memory threads would require.
//
// Only regular files inside the folder are served: a path with "..", an empty, "." or hidden
// segment, a backslash or a NUL is refused, and a path whose real location (symbolic links
// followed) lies outside the folder is not found.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/http/HttpMessage.h"

namespace tangle::server {

class WebFiles {
  public:
    // nullptr and *error when `folder` is not a folder this process can read.
    static std::unique_ptr<WebFiles> Open(const std::filesystem::path& folder, std::string* error);

    // An answer the server makes itself rather than reads from the folder (the page's client
    // settings), at `path`; never cached by the browser.
    void AddGenerated(const std::string& path, std::string body, std::string contentType);

    // The answer to a GET of `request.path` ("/" is index.html).
    HttpResponse Serve(const HttpRequest& request) const;

    // A file's media type by its extension.
    static std::string ContentType(const std::filesystem::path& file);
    // The file under the folder a request path names, or nullopt when it names none safely.
    static std::optional<std::filesystem::path> RelativeFile(const std::string& requestPath);

  private:
    struct Entry;
    struct Generated {
        std::string body;
        std::string contentType;
    };

    explicit WebFiles(std::filesystem::path root) : root_(std::move(root)) {}
    std::shared_ptr<const Entry> Load(const std::filesystem::path& file) const;

    std::filesystem::path root_; // canonical
    std::map<std::string, Generated> generated_;
    mutable std::mutex mutex_;
    mutable std::map<std::filesystem::path, std::shared_ptr<const Entry>> cache_;
};

} // namespace tangle::server
