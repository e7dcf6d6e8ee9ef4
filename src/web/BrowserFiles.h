// The player's files in the browser: a folder kept in the page's IndexedDB. Load copies it into
// memory when the page opens (the game starts once Loaded); PersistIfChanged writes it back
// whenever a file in it changed since the last write, one write at a time, and the page writes
// it once more when it is hidden or closed.
//
// The preference store acknowledges a write when its file in memory has it; IndexedDB, which
// a page writes only asynchronously, holds it one write later (a few hundred milliseconds,
// window.tangleTiming.persistMs): a browser killed in between loses that change, nothing older.
#pragma once

namespace tangle::web {

class BrowserFiles {
  public:
    static constexpr const char* DataDirectory = "/data";

    static void Load();
    static bool Loaded();
    // Writes the folder back now (unless a write is under way, which then runs once more).
    static void Persist();
    // Cheap when nothing changed: compares the files' sizes and times with the last write's.
    static void PersistIfChanged();
    // Whether every change of the folder so far is in IndexedDB (no write pending or failed).
    static bool Written();
    // Tells the page that the first level screen takes taps (for its timing figure).
    static void MarkInteractive();
};

} // namespace tangle::web
