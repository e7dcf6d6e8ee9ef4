#include "host/store/Prefs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/UserData.h"

namespace host {

namespace {

enum ValueType { IntType = 0, FloatType = 1, StringType = 2 };

// Owns a prepared statement for one call.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Runs a one-row pragma and returns its first column as text.
bool PragmaText(sqlite3* db, const char* sql, std::string& out, std::string* error) {
    Statement s(db, sql);
    if (!s || sqlite3_step(s.stmt) != SQLITE_ROW) {
        if (error) *error = sqlite3_errmsg(db);
        return false;
    }
    auto* text = sqlite3_column_text(s.stmt, 0);
    out = text ? reinterpret_cast<const char*>(text) : "";
    return true;
}

// Creates the file with owner-only permissions if it does not exist yet.
bool CreateOwnerOnly(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        *error = "cannot create folder " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) return true;
    *error = "cannot create " + file.string() + ": " + std::strerror(errno);
    return false;
}

} // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

std::filesystem::path PreferenceStore::DefaultFile() {
    return UserDataDirectory() / FileName;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::filesystem::path& file,
                                                           std::string* error) {
    std::string message;
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->file_ = file;
    if (!CreateOwnerOnly(file, &message) || !store->Load(&message)) {
        if (error) *error = "Preference store " + file.string() + ": " + message;
        return nullptr;
    }
    return store;
}

bool PreferenceStore::Load(std::string* error) {
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // Check before the first write: a damaged or foreign file must stay as it is.
    std::string check, mode;
    if (!PragmaText(db_, "PRAGMA quick_check", check, error)) return false;
    if (check != "ok") {
        *error = "the file is damaged (" + check + ")";
        return false;
    }
    if (!PragmaText(db_, "PRAGMA journal_mode=WAL", mode, error)) return false;
    if (mode != "wal") {
        *error = "cannot use write-ahead logging (journal mode " + mode + ")";
        return false;
    }
    if (!Exec(db_, "PRAGMA synchronous=NORMAL", error)) return false;
    if (!Exec(db_,
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
              " type INTEGER NOT NULL, value)",
              error))
        return false;
    Statement rows(db_, "SELECT key, type, value FROM prefs");
    if (!rows) {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
        auto* k = sqlite3_column_text(rows.stmt, 0);
        std::string key = k ? reinterpret_cast<const char*>(k) : "";
        switch (sqlite3_column_int(rows.stmt, 1)) {
        case IntType:
            values_[key] = int(sqlite3_column_int64(rows.stmt, 2));
            break;
        case FloatType:
            values_[key] = float(sqlite3_column_double(rows.stmt, 2));
            break;
        case StringType: {
            auto* v = sqlite3_column_text(rows.stmt, 2);
            int n = sqlite3_column_bytes(rows.stmt, 2);
            values_[key] = std::string(v ? reinterpret_cast<const char*>(v) : "", size_t(n));
            break;
        }
        default:
            *error = "key \"" + key + "\" has an unknown value type";
            return false;
        }
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

PreferenceStore::~PreferenceStore() {
    if (db_) sqlite3_close(db_);
}

bool PreferenceStore::Write(const std::string& key, const Value* value) {
    if (!db_) return true;
    Statement s(db_, value ? "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
                             " ON CONFLICT(key) DO UPDATE SET type = excluded.type,"
                             " value = excluded.value"
                           : "DELETE FROM prefs WHERE key = ?1");
    if (s) {
        sqlite3_bind_text(s.stmt, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        if (value) {
            sqlite3_bind_int(s.stmt, 2, int(value->index()));
            if (auto* i = std::get_if<int>(value))
                sqlite3_bind_int64(s.stmt, 3, *i);
            else if (auto* f = std::get_if<float>(value))
                sqlite3_bind_double(s.stmt, 3, double(*f));
            else {
                auto& text = std::get<std::string>(*value);
                sqlite3_bind_text(s.stmt, 3, text.data(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(s.stmt) == SQLITE_DONE) return true;
    }
    Log::Error("PreferenceStore: could not write key=" + key + " file=" + file_.string() +
               " error=" + sqlite3_errmsg(db_));
    return false;
}

void PreferenceStore::Put(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    auto& slot = values_[key] = std::move(value);
    if (Write(key, &slot))
        pending_.erase(key);
    else
        pending_.insert(key);
}

const PreferenceStore::Value* PreferenceStore::Lookup(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    Put(key, value);
}
void PreferenceStore::SetFloat(const std::string& key, float value) {
    Put(key, value);
}
void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto* v = Lookup(key);
    auto* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto* v = Lookup(key);
    auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto* v = Lookup(key);
    auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return Lookup(key) != nullptr;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
    if (Write(key, nullptr))
        pending_.erase(key);
    else
        pending_.insert(key);
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    pending_.clear();
    pendingDeleteAll_ = false;
    if (!db_) return;
    std::string error;
    if (!Exec(db_, "DELETE FROM prefs", &error)) {
        Log::Error("PreferenceStore: could not delete all keys file=" + file_.string() +
                   " error=" + error);
        pendingDeleteAll_ = true;
    }
}

size_t PreferenceStore::PendingWrites() const {
    std::lock_guard lock(mutex_);
    return pending_.size() + (pendingDeleteAll_ ? 1 : 0);
}

void PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    if (!db_) return;
    std::string error;
    if (pendingDeleteAll_ || !pending_.empty()) {
        // Retry what failed as one transaction, so the file moves to the current state whole.
        bool ok = Exec(db_, "BEGIN IMMEDIATE", &error);
        if (ok && pendingDeleteAll_) ok = Exec(db_, "DELETE FROM prefs", &error);
        for (auto it = pending_.begin(); ok && it != pending_.end(); ++it)
            ok = Write(*it, Lookup(*it));
        if (ok && Exec(db_, "COMMIT", &error)) {
            pending_.clear();
            pendingDeleteAll_ = false;
        } else {
            Exec(db_, "ROLLBACK", nullptr);
            Log::Error("PreferenceStore: could not save file=" + file_.string() +
                       " error=" + (error.empty() ? sqlite3_errmsg(db_) : error));
        }
    }
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Log::Error("PreferenceStore: could not flush file=" + file_.string() +
                   " error=" + sqlite3_errmsg(db_));
}

// ---------------------------------------------------------------- PlayerPrefs

namespace {
struct PlayerPrefsSlot {
    std::unique_ptr<PreferenceStore> store;
};
} // namespace

void PlayerPrefs::Use(Engine& engine, std::unique_ptr<PreferenceStore> store) {
    engine.Service<PlayerPrefsSlot>().store = std::move(store);
}

PreferenceStore& PlayerPrefs::Store() {
    auto& slot = Engine::Current().Service<PlayerPrefsSlot>();
    if (!slot.store) slot.store = PreferenceStore::InMemory();
    return *slot.store;
}

} // namespace host
