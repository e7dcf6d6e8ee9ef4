// The preference store: integers, floats and strings by key, with delete one, delete all
// and an explicit flush. Either in memory (tests, or an engine given no file) or durable in
// one SQLite file (WAL): every Set is committed to the file before it returns, so a process that
// dies right after a write loses nothing, and a write is one transaction, so the file is never
// left half-written. Reads come from an in-memory copy and are visible at once.
//
// Writes that must land together (a reward and the record that it was paid out) go in one
// Batch: they reach the file as one transaction when the batch commits, and a batch that ends
// without committing (an early return, an exception, a process killed half-way) leaves the
// file and the values read back as they were before it began.
//
// PlayerPrefs is the static facade game code uses; it works on the current engine's store
// (in memory until PlayerPrefs::Use hands the engine another one).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>

namespace base::sqlite {
class Connection;
class Transaction;
} // namespace base::sqlite

namespace host {

class Engine;

class PreferenceStore {
  public:
    static std::unique_ptr<PreferenceStore> InMemory();
    // What OpenFile does with a file that is there but damaged (not a database, a bad page, a
    // row it cannot read).
    enum class IfDamaged {
        Refuse,    // nullptr and a message; the file is left exactly as it was
        MoveAside, // renamed to "<file>.damaged-<UTC time>" (with its -wal and -shm files) and
                   // a fresh store made in its place; DamageNotice() says so
    };
    // Opens (or creates, with mode 0600 and any missing folders) a store file. A file that
    // cannot be opened (no folder, no permission) gives nullptr and a message in *error and
    // is left as it was; a damaged one is handled as `ifDamaged` says.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::filesystem::path& file,
                                                     std::string* error,
                                                     IfDamaged ifDamaged = IfDamaged::Refuse);
    static constexpr const char* FileName = "prefs.db";
    // The default store file under the user's data directory.
    static std::filesystem::path DefaultFile();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    void SetInt(const std::string& key, int value);
    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetFloat(const std::string& key, float value);
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    void SetString(const std::string& key, const std::string& value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Makes everything durable in the main file (checkpoint, full sync), and retries any
    // write that failed before.
    void Save();

    // The store file; empty for an in-memory store.
    std::filesystem::path File() const { return file_; }
    // When this store replaced a damaged file: what was wrong and where the file went, given
    // once (the player is told once); nullopt otherwise and on every later call.
    std::optional<std::string> TakeDamageNotice();
    // Writes that failed (disk full, file gone read-only …) and wait for the next Save.
    size_t PendingWrites() const;

    // One transaction over every write made while it is open (on any thread's calls to this
    // store). A batch opened inside another joins it: only the outermost one commits.
    //
    //   PreferenceStore::Batch batch(store);
    //   store.SetInt("CoinsAmount", coins + 1000);
    //   store.SetString("google_sdk_order_cache", cacheWithoutTheOrder);
    //   if (!batch.Commit()) …;   // nothing of it happened
    class Batch {
      public:
        explicit Batch(PreferenceStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // True when the writes are durable (or joined an outer batch that may still commit).
        // False: every write of the batch is undone, in the file and in memory.
        bool Commit();

      private:
        PreferenceStore& store_;
        bool outermost_ = false;
        bool done_ = false;
    };
    bool InBatch() const;

  private:
    using Value = std::variant<int, float, std::string>;
    struct OpenBatch;
    void BeginBatch(bool* outermost);
    bool EndBatch(bool commit);
    void RememberForUndo(const std::string& key);
    PreferenceStore() = default;
    enum class LoadResult { Loaded, Damaged, Unavailable };
    LoadResult Load(std::string* error);
    void WriteRow(const std::string& key, const Value* value); // nullptr deletes; throws
    bool Write(const std::string& key, const Value* value);    // logs a failure
    void Put(const std::string& key, Value value);
    const Value* Lookup(const std::string& key) const;

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Value> values_;
    std::set<std::string> pending_; // keys whose last write did not reach the file
    bool pendingDeleteAll_ = false;
    std::filesystem::path file_;
    std::optional<std::string> damageNotice_;
    std::unique_ptr<base::sqlite::Connection> db_; // null for an in-memory store
    std::unique_ptr<OpenBatch> batch_;             // while a Batch is open
};

// The current engine's store, through static calls.
class PlayerPrefs {
  public:
    static void Use(Engine& engine, std::unique_ptr<PreferenceStore> store);
    static PreferenceStore& Store();

    static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
    static int GetInt(const std::string& key, int def = 0) { return Store().GetInt(key, def); }
    static void SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
    static float GetFloat(const std::string& key, float def = 0) {
        return Store().GetFloat(key, def);
    }
    static void SetString(const std::string& key, const std::string& value) {
        Store().SetString(key, value);
    }
    static std::string GetString(const std::string& key, const std::string& def = "") {
        return Store().GetString(key, def);
    }
    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static void Save() { Store().Save(); }
};

} // namespace host
