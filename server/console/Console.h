// The operator's web console on a listener of its own (loopback unless the operator says a
// TLS proxy stands in front), beside the game API and on the same store. It serves the pages
// of ConsoleApp and the few static files they use: its script and style sheet (shipped in the
// server's assets) and the chart library the build vendored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/domain/ProductCatalog.h"
#include "server/store/Store.h"

namespace tangle::server {

struct ConsoleOptions {
    std::string listen = "127.0.0.1:0";
    // The operator reaches the console through TLS (a proxy in front): cookies get Secure,
    // and the console may listen on an address other than loopback.
    bool behindTls = false;
    // The level set's difficulty table; the console's levels page shows real play beside it.
    std::filesystem::path difficultyTable;
    // Where console.js and console.css are, and the chart library's folder.
    std::filesystem::path assetDir;
    std::filesystem::path chartLibraryDir;
    int threads = 2;
};

// The defaults of this build: the shipped difficulty table, assets and chart library.
ConsoleOptions DefaultConsoleOptions();

class Console {
  public:
    // nullptr and *error when the address is refused or cannot be bound, or the difficulty
    // table cannot be read. A missing chart library is no error: the pages keep their tables.
    static std::unique_ptr<Console> Start(const ConsoleOptions& options, Store& store,
                                          const ProductCatalog* products,
                                          std::function<int64_t()> clock, std::string* error);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    uint16_t Port() const;
    // Whether the chart library was found (else the pages show tables only).
    bool HasCharts() const;
    void Stop();

  private:
    struct Impl;
    explicit Console(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tangle::server
