/*
 * Starts the console in steps that each end in nullptr and a reason when they fail: the address is
 * checked, the difficulty table and static files are read into memory, and the listener is opened
 * last. Requests then go from the HTTP server straight to the ConsoleApp. The Console object owns
 * both, and destroying it stops the listener before either is freed.
 */
#include "server/console/Console.h"

#include "base/TextFile.h"
#include "server/Server.h"
#include "server/console/ConsoleApp.h"
#include "server/http/HttpServer.h"

namespace tangle::server {

namespace {

// The chart library is the largest of the console's files, some 50 KB.
constexpr size_t kStaticFileLimit = 4 * 1024 * 1024;

} // namespace

// The order of the members matters: they are destroyed in reverse, so the server goes before the
// app its handler points to.
struct Console::Impl {
    std::unique_ptr<ConsoleApp> app;
    std::unique_ptr<HttpServer> http;
    bool charts = false;
};

// The paths are compile-time macros, fixed when the server is built. The asset directory has to be
// a string literal, since "/console" is joined to it by the preprocessor's neighbouring-literal
// rule.
ConsoleOptions DefaultConsoleOptions() {
    ConsoleOptions options;
    options.difficultyTable = TANGLE_CONSOLE_DIFFICULTY_TABLE;
    options.assetDir = TANGLE_SERVER_ASSET_DIR "/console";
    options.chartLibraryDir = TANGLE_CONSOLE_CHART_DIR;
    return options;
}

std::unique_ptr<Console> Console::Start(const ConsoleOptions& options, Store& store,
                                        const ProductCatalog* products,
                                        std::function<int64_t()> clock, std::string* error) {
    // Gives each failure the same prefix and return value; error may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = "console: " + why;
        return std::unique_ptr<Console>();
    };
    HttpServerOptions http;
    if (!ParseListenAddress(options.listen, http.address, http.port)) {
        return fail("--console must be HOST:PORT, not \"" + options.listen + "\"");
    }
    if (!IsLoopbackHost(http.address) && !options.behindTls) {
        return fail("the console serves only on loopback: it has no TLS of its own, so "
                    "passwords and session cookies would cross the network in the clear. "
                    "Reach it through an SSH tunnel, or put a TLS proxy in front and give "
                    "--console-behind-tls");
    }
    LevelDesign design;
    std::string why;
    if (!LevelDesign::Load(options.difficultyTable, design, &why)) return fail(why);

    ConsoleConfig config;
    config.secureCookies = options.behindTls;
    auto impl = std::make_unique<Impl>();
    struct Wanted {
        std::filesystem::path file;
        const char* path;
        const char* type;
        bool required;
    } wanted[] = {
        {options.assetDir / "console.js", "/static/console.js", "text/javascript", true},
        {options.assetDir / "console.css", "/static/console.css", "text/css", true},
        {options.chartLibraryDir / "uPlot.iife.min.js", "/static/uPlot.iife.min.js",
         "text/javascript", false},
        {options.chartLibraryDir / "uPlot.min.css", "/static/uPlot.min.css", "text/css", false},
    };
    int chartFiles = 0;
    // Files are read once, so a change on disk shows only after a restart. A file over the limit
    // counts as unreadable: that ends the start for a required one and skips an optional one.
    for (const auto& w : wanted) {
        std::string fault;
        auto text = base::ReadTextFile(w.file, kStaticFileLimit, &fault);
        if (!text) {
            if (w.required) return fail("cannot read " + w.file.string() + ": " + fault);
            continue;
        }
        // Adds 1 for an optional file and 0 for a required one.
        chartFiles += !w.required;
        config.files.push_back(ConsoleStatic{w.path, w.type, std::move(*text)});
    }
    // Charts need both the script and its style sheet. With just one of them found, that file is
    // still served but HasCharts answers false.
    impl->charts = chartFiles == 2;
    impl->app = std::make_unique<ConsoleApp>(store, products, std::move(design), std::move(clock),
                                             std::move(config));
    http.threads = options.threads;
    // The handler keeps a bare pointer, which stays valid because the app lives on the heap:
    // moving impl into the Console does not move it. The app is complete before the server starts,
    // as a request may arrive at once.
    ConsoleApp* app = impl->app.get();
    impl->http = HttpServer::Start(
        http, [app](const HttpRequest& request) { return app->Handle(request); }, &why);
    if (!impl->http) return fail(why);
    return std::unique_ptr<Console>(new Console(std::move(impl)));
}

Console::Console(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Console::~Console() {
    Stop();
}

uint16_t Console::Port() const {
    return impl_->http->Port();
}

bool Console::HasCharts() const {
    return impl_->charts;
}

void Console::Stop() {
    // Runs again from the destructor after an explicit Stop, so the server's own Stop has to bear
    // a second call.
    if (impl_->http) impl_->http->Stop();
}

} // namespace tangle::server
