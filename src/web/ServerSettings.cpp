/*
 * Fetches the client settings over HTTP and leaves them as a file in the page's memory for the
 * game to read. Fetch only starts the request; the outcome lands in Module.tangleSettings, which
 * Ready and File read. File is meaningful once Ready is true, since before that it returns the
 * same empty path as a failed fetch.
 */
#include "web/ServerSettings.h"

#include <emscripten.h>

namespace tangle::web {

namespace {

// Relative, so it resolves against the page's own address.
constexpr const char* SettingsAddress = "client-settings.json";
// In memory only: the development keys it may hold are not kept in the browser's storage.
constexpr const char* SettingsFile = "/server/client-settings.json";

// clang-format off
EM_JS(void, FetchInto, (const char* address, const char* file), {
    var url = UTF8ToString(address);
    var path = UTF8ToString(file);
    Module.tangleSettings = { done: false, found: false };
    var finish = function(found) { Module.tangleSettings = { done: true, found: found }; };
    if (typeof fetch !== "function" || location.protocol === "file:") { finish(false); return; }
    fetch(url, { cache: "no-store", credentials: "same-origin" }).then(function(answer) {
        // fetch also resolves for answers such as 404; throwing sends them to the handler below.
        if (!answer.ok) throw new Error("HTTP " + answer.status);
        return answer.json();
    }).then(function(settings) {
        // typeof gives "object" for null and arrays too, so both are excluded separately.
        if (!settings || typeof settings !== "object" || Array.isArray(settings))
            throw new Error("not a JSON object");
        if (!settings.gameServerBaseUrl) settings.gameServerBaseUrl = location.origin;
        FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
        FS.writeFile(path, JSON.stringify(settings), { mode: 384 }); // 0600: it may hold keys
        console.log("tangle: the game server is " + settings.gameServerBaseUrl);
        // Reported only after the file is written, so Ready never precedes it.
        finish(true);
    }).catch(function(why) {
        console.log("tangle: no game server beside the page (" + why.message +
                    "): the packaged settings apply");
        finish(false);
    });
});
EM_JS(int, FetchEnded, (), { return Module.tangleSettings && Module.tangleSettings.done ? 1 : 0; });
EM_JS(int, FetchFound, (), { return Module.tangleSettings && Module.tangleSettings.found ? 1 : 0; });
// clang-format on

} // namespace

void ServerSettings::Fetch() {
    FetchInto(SettingsAddress, SettingsFile);
}

bool ServerSettings::Ready() {
    return FetchEnded() != 0;
}

std::filesystem::path ServerSettings::File() {
    return FetchFound() ? std::filesystem::path(SettingsFile) : std::filesystem::path();
}

} // namespace tangle::web
