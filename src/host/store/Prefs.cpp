#include "host/store/Prefs.h"

#include "base/sqlite/Connection.h"
#include "base/sqlite/Error.h"
#include "base/sqlite/Statement.h"
#include "base/sqlite/Transaction.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/UserData.h"

namespace host {

namespace {

using base::sqlite::Statement;
using namespace std::chrono_literals;

enum ValueType { IntType = 0, FloatType = 1, StringType = 2 };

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
    if (!store->Load(&message)) {
        if (error) *error = "Preference store " + file.string() + ": " + message;
        return nullptr;
    }
    return store;
}

bool PreferenceStore::Load(std::string* error) {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) {
        *error = "cannot create folder " + file_.parent_path().string() + ": " + ec.message();
        return false;
    }
    try {
        base::sqlite::OpenOptions options;
        options.fileMode = 0600;
        options.busyTimeout = 2000ms;
        db_ = base::sqlite::Connection::Open(file_, options);
        // Check before the first write: a damaged or foreign file must stay as it is.
        std::string check = db_->Pragma("quick_check");
        if (check != "ok") {
            *error = "the file is damaged (" + check + ")";
            return false;
        }
        std::string mode = db_->Pragma("journal_mode=WAL");
        if (mode != "wal") {
            *error = "cannot use write-ahead logging (journal mode " + mode + ")";
            return false;
        }
        db_->Exec("PRAGMA synchronous=NORMAL");
        db_->Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
                  " type INTEGER NOT NULL, value)");
        Statement rows(*db_, "SELECT key, type, value FROM prefs");
        while (rows.Step()) {
            std::string key = rows.Text(0);
            switch (rows.Int(1)) {
            case IntType:
                values_[key] = int(rows.Int(2));
                break;
            case FloatType:
                values_[key] = float(rows.Double(2));
                break;
            case StringType:
                values_[key] = rows.Text(2);
                break;
            default:
                *error = "key \"" + key + "\" has an unknown value type";
                return false;
            }
        }
        return true;
    } catch (const base::sqlite::Error& e) {
        *error = e.what();
        return false;
    }
}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::WriteRow(const std::string& key, const Value* value) {
    if (!value) {
        Statement remove(*db_, "DELETE FROM prefs WHERE key = ?1");
        remove.Bind(1, key).Run();
        return;
    }
    Statement upsert(*db_, "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT(key) DO UPDATE SET type = excluded.type,"
                           " value = excluded.value");
    upsert.Bind(1, key).Bind(2, value->index());
    std::visit([&](const auto& v) { upsert.Bind(3, v); }, *value);
    upsert.Run();
}

bool PreferenceStore::Write(const std::string& key, const Value* value) {
    if (!db_) return true;
    try {
        WriteRow(key, value);
        return true;
    } catch (const base::sqlite::Error& e) {
        Log::Error("PreferenceStore: could not write key=" + key + " file=" + file_.string() +
                   " error=" + e.what());
        return false;
    }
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
    try {
        db_->Exec("DELETE FROM prefs");
    } catch (const base::sqlite::Error& e) {
        Log::Error("PreferenceStore: could not delete all keys file=" + file_.string() +
                   " error=" + e.what());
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
    if (pendingDeleteAll_ || !pending_.empty()) {
        // Retry what failed as one transaction, so the file moves to the current state whole.
        try {
            base::sqlite::Transaction retry(*db_, base::sqlite::Transaction::Immediate);
            if (pendingDeleteAll_) db_->Exec("DELETE FROM prefs");
            for (const auto& key : pending_)
                WriteRow(key, Lookup(key));
            retry.Commit();
            pending_.clear();
            pendingDeleteAll_ = false;
        } catch (const base::sqlite::Error& e) {
            Log::Error("PreferenceStore: could not save file=" + file_.string() +
                       " error=" + e.what());
        }
    }
    try {
        db_->Checkpoint();
    } catch (const base::sqlite::Error& e) {
        Log::Error("PreferenceStore: could not flush file=" + file_.string() +
                   " error=" + e.what());
    }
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
