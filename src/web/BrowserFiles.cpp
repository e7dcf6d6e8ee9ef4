/*
 * Keeps one folder in step with IndexedDB through Emscripten's IDBFS and FS.syncfs. Load comes
 * first: it mounts the folder and creates Module.tangleFiles, whose flags the later calls read.
 * Both sync directions finish asynchronously, so callers poll Loaded and Written. The C++ side
 * decides whether anything changed, by comparing fingerprints; the JavaScript side lets one write
 * run at a time.
 */
#include "web/BrowserFiles.h"

#include <emscripten.h>

#include <filesystem>
#include <string>

namespace tangle::web {

namespace {

// clang-format off
EM_JS(void, MountAndLoad, (const char* dir), {
    var path = UTF8ToString(dir);
    FS.mkdir(path);
    FS.mount(IDBFS, {}, path);
    Module.tangleFiles = { loaded: false, writing: false, again: false };
    FS.syncfs(true, function(err) {
        if (err) console.error("tangle: the kept files could not be read: " + err);
        // Set after a failed read too, so that polling Loaded still ends.
        Module.tangleFiles.loaded = true;
    });
    // A hidden page may be closed without another chance to write.
    var flush = function() { Module.tangleFilesPersist(); };
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") flush();
    });
    window.addEventListener("pagehide", flush);
    Module.tangleFilesPersist = function() {
        var state = Module.tangleFiles;
        // Until the read ends the folder in memory is incomplete, and writing it out would remove
        // the kept files it lacks.
        if (!state.loaded) return;
        // Requests made during a write collapse into one repeat: three of them cause a single
        // further write.
        if (state.writing) { state.again = true; return; }
        state.writing = true;
        state.written = false;
        var began = performance.now();
        FS.syncfs(false, function(err) {
            state.writing = false;
            // How long a change waited in memory for IndexedDB: the window in which a closed
            // tab loses it.
            var timing = window.tangleTiming || (window.tangleTiming = {});
            var waits = timing.persistMs || (timing.persistMs = []);
            waits.push(performance.now() - began);
            if (waits.length > 1000) waits.shift();
            state.failed = !!err;
            if (err) console.error("tangle: the kept files could not be written: " + err);
            // The flag is cleared first, so a request arriving during the repeat can set it again.
            if (state.again) { state.again = false; Module.tangleFilesPersist(); }
        });
    };
});

EM_JS(int, IsLoaded, (), { return Module.tangleFiles && Module.tangleFiles.loaded ? 1 : 0; });
EM_JS(void, PersistNow, (), { Module.tangleFilesPersist(); });
// A failed write keeps this at 0 until a later write succeeds.
EM_JS(int, IsIdle, (), {
    var state = Module.tangleFiles;
    return state && state.loaded && !state.writing && !state.again && !state.failed ? 1 : 0;
});
EM_JS(void, SignalInteractive, (), {
    if (typeof Module.onTangleInteractive === "function") Module.onTangleInteractive();
});
// clang-format on

// The folder's files by name, size and time of change, as one text.
std::string Fingerprint() {
    std::string print;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(BrowserFiles::DataDirectory, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        print += entry.path().string() + ':' + std::to_string(entry.file_size(ec)) + ':' +
                 std::to_string((long long)entry.last_write_time(ec).time_since_epoch().count()) +
                 ';';
    }
    return print;
}

// The folder as it was when the last write was requested, not when it finished; hence Written also
// asks IsIdle.
std::string lastWritten;

} // namespace

void BrowserFiles::Load() {
    MountAndLoad(DataDirectory);
}

bool BrowserFiles::Loaded() {
    if (!IsLoaded()) return false;
    // The folder as loaded is the baseline, so reading it in does not count as a change.
    if (lastWritten.empty()) lastWritten = Fingerprint();
    return true;
}

void BrowserFiles::Persist() {
    // Taken before the write starts, so that a later change still differs from it.
    lastWritten = Fingerprint();
    PersistNow();
}

void BrowserFiles::PersistIfChanged() {
    std::string now = Fingerprint();
    if (now == lastWritten) return;
    lastWritten = std::move(now);
    PersistNow();
}

bool BrowserFiles::Written() {
    return IsIdle() && Fingerprint() == lastWritten;
}

void BrowserFiles::MarkInteractive() {
    SignalInteractive();
}

} // namespace tangle::web
