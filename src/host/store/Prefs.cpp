/*
 * Keeps typed preferences in a map and mirrors them to an SQLite table. Load fills the map once;
 * after that reads are answered from the map, while a write changes the map first and then the
 * row, and a key whose row could not be written waits in pending_ for Save. A batch wraps writes
 * in one transaction and remembers the old values, so that map and file go back together if it
 * fails. The public calls take mutex_, and the private helpers rely on their caller holding it.
 * PlayerPrefs hands out the store that belongs to the current engine.
 */
#include "host/store/Prefs.h"

#include <sqlite3.h>

#include <ctime>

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

// These numbers are stored in the type column. WriteRow writes the variant's index there and Load
// reads it back through these names, so the order of Value's alternatives must match, and changing
// it would misread existing files.
enum ValueType { IntType = 0, FloatType = 1, StringType = 2 };

} // namespace

// With no file opened db_ stays null, which the rest of the code takes as nothing to mirror: Write
// reports success and Save returns at once. Batches still work, through the remembered values.
std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

std::filesystem::path PreferenceStore::DefaultFile() {
    return UserDataDirectory() / FileName;
}

namespace {

// A free name beside the file for its damaged copy: "<file>.damaged-20261224T001500Z", with
// "-2", "-3" … when that is taken.
std::filesystem::path DamagedName(const std::filesystem::path& file) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The reentrant form fills a local struct instead of a buffer shared between threads.
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::filesystem::path aside = file.string() + ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists(aside); ++n)
        aside = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    return aside;
}

// Moves the file and its write-ahead log and shared-memory files aside; the new name, or
// nothing with the reason in *error.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                               std::string* error) {
    const std::filesystem::path aside = DamagedName(file);
    // The side files must go along with the main one: a write-ahead log left behind would sit
    // beside the fresh database that takes over the old name. They keep their suffixes after the
    // new name, so the copy still opens as a set.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path from = file.string() + suffix;
        std::error_code ec;
        // A side file that does not exist is normal, and so is skipped.
        if (!std::filesystem::exists(from, ec)) continue;
        std::filesystem::rename(from, aside.string() + suffix, ec);
        if (ec) {
            *error = "cannot move " + from.string() + " aside: " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

// Just these two codes mean that the content itself is bad. Other errors, such as a locked file or
// a full disk, count as unavailable, so OpenFile does not move a healthy file aside for them.
bool IsDamage(const base::sqlite::Error& e) {
    return e.Code() == SQLITE_CORRUPT || e.Code() == SQLITE_NOTADB;
}

} // namespace

// Loads the file and, if it is damaged and the caller allows it, moves it aside and loads once
// more under the same name. Any result but Loaded on the last attempt gives null, with the reason
// in *error when error is not null. With another ifDamaged choice, a damaged file stays where it
// is and the call fails.
std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::filesystem::path& file,
                                                           std::string* error,
                                                           IfDamaged ifDamaged) {
    std::string message;
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->file_ = file;
    LoadResult loaded = store->Load(&message);
    if (loaded == LoadResult::Damaged && ifDamaged == IfDamaged::MoveAside) {
        store.reset(); // closes the damaged file before it moves
        std::string moveError;
        auto aside = MoveAside(file, &moveError);
        if (!aside) {
            if (error)
                *error = "Preference store " + file.string() + ": " + message + "; " + moveError;
            return nullptr;
        }
        Log::Warning("Preference store " + file.string() + ": " + message + "; moved to " +
                     aside->string() + ", starting a fresh store");
        // A new object rather than a second Load on the old one, whose map may already hold rows
        // read before the damage was met.
        store.reset(new PreferenceStore());
        store->file_ = file;
        loaded = store->Load(&message);
        store->damageNotice_ =
            "the stored progress could not be read and was moved to " + aside->string();
    }
    if (loaded != LoadResult::Loaded) {
        if (error) *error = "Preference store " + file.string() + ": " + message;
        return nullptr;
    }
    return store;
}

// Hands the notice over once; later calls return nothing.
std::optional<std::string> PreferenceStore::TakeDamageNotice() {
    std::lock_guard lock(mutex_);
    return std::exchange(damageNotice_, std::nullopt);
}

// Opens the database, checks it, prepares the table and fills values_. It takes no lock, because
// OpenFile calls it before anyone else can see the store. Damaged is kept apart from Unavailable
// because OpenFile moves the file aside only for the former.
PreferenceStore::LoadResult PreferenceStore::Load(std::string* error) {
    std::error_code ec;
    // A bare file name has no parent folder to create. A folder that already exists is not an
    // error.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) {
        *error = "cannot create folder " + file_.parent_path().string() + ": " + ec.message();
        return LoadResult::Unavailable;
    }
    try {
        base::sqlite::OpenOptions options;
        // Octal: the owner may read and write, others have no access.
        options.fileMode = 0600;
        // Waits up to two seconds for another connection's lock before giving up.
        options.busyTimeout = 2000ms;
        db_ = base::sqlite::Connection::Open(file_, options);
        // Check before the first write: a damaged or foreign file must stay as it is.
        std::string check = db_->Pragma("quick_check");
        if (check != "ok") {
            *error = "the file is damaged (" + check + ")";
            return LoadResult::Damaged;
        }
        std::string mode = db_->Pragma("journal_mode=WAL");
        if (mode != "wal") {
            *error = "cannot use write-ahead logging (journal mode " + mode + ")";
            return LoadResult::Unavailable;
        }
        // Durability: WAL with synchronous=NORMAL. A write that returned survives the process
        // being killed at any point (the kill tests prove it); a power cut or an operating
        // system crash may lose the writes since the last Save, which syncs the main file, but
        // never leaves the file half-written.
        db_->Exec("PRAGMA synchronous=NORMAL");
        // The value column has no declared type, so SQLite keeps integers, reals and text as they
        // were bound; the type column says how to read them back.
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
                return LoadResult::Damaged;
            }
        }
        return LoadResult::Loaded;
    } catch (const base::sqlite::Error& e) {
        *error = e.what();
        return IsDamage(e) ? LoadResult::Damaged : LoadResult::Unavailable;
    }
}

// The open batch: its transaction, the values its keys had before it (nullopt: absent) and
// whether a write inside it failed.
struct PreferenceStore::OpenBatch {
    // Number of nested Batch objects still open; the transaction ends when it reaches zero.
    int depth = 0;
    std::unique_ptr<base::sqlite::Transaction> transaction;
    std::map<std::string, std::optional<Value>> before;
    // The retry state from before the batch. A successful write inside the batch takes its key off
    // pending_, but a rollback undoes that write, so the key must be waiting again.
    std::set<std::string> pendingBefore;
    bool pendingDeleteAllBefore = false;
    bool failed = false;
};

// Defined here, where OpenBatch is a complete type, as the unique_ptr that holds it needs for
// deletion.
PreferenceStore::~PreferenceStore() = default;

// Writes one row, or deletes it when value is null. Errors leave as exceptions: Write turns them
// into a result, and Save lets them abandon its whole retry.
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
    // The visit passes the value as the type it holds, so that the matching Bind is chosen.
    std::visit([&](const auto& v) { upsert.Bind(3, v); }, *value);
    upsert.Run();
}

// Mirrors one change to the file and returns whether the file has it; on false the caller puts the
// key into pending_. A failed write inside a batch dooms the batch, so later writes stop here too.
// That matters most when the transaction could not be opened, since a row written then would be
// stored on its own and outlive the undo.
bool PreferenceStore::Write(const std::string& key, const Value* value) {
    if (!db_) return true;
    if (batch_ && batch_->failed) return false; // the batch is lost already; its commit fails
    try {
        WriteRow(key, value);
        return true;
    } catch (const base::sqlite::Error& e) {
        Log::Error("PreferenceStore: could not write key=" + key + " file=" + file_.string() +
                   " error=" + e.what());
        if (batch_) batch_->failed = true;
        return false;
    }
}

// Must run before values_ changes. The first call for a key in a batch counts: if a key goes from
// 5 to 6 to 7, the value kept is 5. Outside a batch it does nothing.
void PreferenceStore::RememberForUndo(const std::string& key) {
    if (!batch_ || batch_->before.count(key)) return;
    const Value* old = Lookup(key);
    batch_->before[key] = old ? std::optional<Value>(*old) : std::nullopt;
}

void PreferenceStore::Put(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    RememberForUndo(key);
    // The map takes the new value even if the file does not, so readers see it at once. The row is
    // written from the slot because value has been moved from.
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

// Setting a key replaces its type along with its value, so a key that held text holds an integer
// afterwards.
void PreferenceStore::SetInt(const std::string& key, int value) {
    Put(key, value);
}
void PreferenceStore::SetFloat(const std::string& key, float value) {
    Put(key, value);
}
void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

// The getters do not convert: a key set with SetFloat gives GetInt its default, although HasKey
// still reports the key.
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
    // Returned as a copy, since a reference into the map could be changed by another thread once
    // the lock is released.
    return s ? *s : defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return Lookup(key) != nullptr;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    RememberForUndo(key);
    // From here Lookup returns null for the key, which is how a retry in Save knows to delete the
    // row instead of writing it.
    values_.erase(key);
    if (Write(key, nullptr))
        pending_.erase(key);
    else
        pending_.insert(key);
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    // The old values have to be remembered before the map is cleared, or a batch could not bring
    // them back.
    for (const auto& [key, value] : values_)
        RememberForUndo(key);
    values_.clear();
    pending_.clear();
    pendingDeleteAll_ = false;
    if (!db_) return;
    // A doomed batch writes nothing more to the file, and EndBatch will set the flag back to what
    // it was when the batch began.
    if (batch_ && batch_->failed) {
        pendingDeleteAll_ = true;
        return;
    }
    try {
        db_->Exec("DELETE FROM prefs");
    } catch (const base::sqlite::Error& e) {
        Log::Error("PreferenceStore: could not delete all keys file=" + file_.string() +
                   " error=" + e.what());
        pendingDeleteAll_ = true;
    }
}

// Counts keys, not calls: a key that failed three times counts once, and an outstanding delete of
// the whole table adds one.
size_t PreferenceStore::PendingWrites() const {
    std::lock_guard lock(mutex_);
    return pending_.size() + (pendingDeleteAll_ ? 1 : 0);
}

void PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    if (!db_ || batch_) return; // a batch reaches the file when it commits
    if (pendingDeleteAll_ || !pending_.empty()) {
        // Retry what failed as one transaction, so the file moves to the current state whole.
        try {
            base::sqlite::Transaction retry(*db_, base::sqlite::Transaction::Immediate);
            if (pendingDeleteAll_) db_->Exec("DELETE FROM prefs");
            for (const auto& key : pending_)
                WriteRow(key, Lookup(key));
            // The pending keys are forgotten after the commit has succeeded; if anything throws
            // before that, they stay for the next Save.
            retry.Commit();
            pending_.clear();
            pendingDeleteAll_ = false;
        } catch (const base::sqlite::Error& e) {
            Log::Error("PreferenceStore: could not save file=" + file_.string() +
                       " error=" + e.what());
        }
    }
    try {
        // Runs even if the retry above failed, since earlier writes may still be waiting in the
        // write-ahead log.
        db_->Checkpoint();
    } catch (const base::sqlite::Error& e) {
        Log::Error("PreferenceStore: could not flush file=" + file_.string() +
                   " error=" + e.what());
    }
}

// ---------------------------------------------------------------- Batch

PreferenceStore::Batch::Batch(PreferenceStore& store) : store_(store) {
    store_.BeginBatch(&outermost_);
}

// Leaving the scope without Commit, by an early return or an exception, gives the batch up.
PreferenceStore::Batch::~Batch() {
    if (!done_) store_.EndBatch(false);
}

bool PreferenceStore::Batch::Commit() {
    if (done_) return false;
    // Set before ending the batch so that the destructor does not end it a second time, whatever
    // the result. For an inner batch, true means no failure so far; the outermost commit decides.
    done_ = true;
    return store_.EndBatch(true);
}

bool PreferenceStore::InBatch() const {
    std::lock_guard lock(mutex_);
    return batch_ != nullptr;
}

// Opens a batch or joins the one already open. The lock is held for this call and not for the life
// of the batch, so a write from another thread in the meantime joins the batch and shares its
// fate.
void PreferenceStore::BeginBatch(bool* outermost) {
    std::lock_guard lock(mutex_);
    *outermost = !batch_;
    if (batch_) {
        ++batch_->depth;
        return;
    }
    batch_ = std::make_unique<OpenBatch>();
    batch_->depth = 1;
    batch_->pendingBefore = pending_;
    batch_->pendingDeleteAllBefore = pendingDeleteAll_;
    if (!db_) return;
    try {
        // Immediate takes SQLite's write lock now, so a competing writer is noticed here and not
        // halfway through the batch.
        batch_->transaction =
            std::make_unique<base::sqlite::Transaction>(*db_, base::sqlite::Transaction::Immediate);
    } catch (const base::sqlite::Error& e) {
        Log::Error("PreferenceStore: could not begin a batch file=" + file_.string() +
                   " error=" + e.what());
        // The batch stays open though doomed: its writes still change the map, and EndBatch undoes
        // them and returns false.
        batch_->failed = true;
    }
}

bool PreferenceStore::EndBatch(bool commit) {
    std::lock_guard lock(mutex_);
    if (!batch_) return false;
    // With two nested batches depth is 2; the inner end brings it to 1 and returns here, the outer
    // end brings it to 0 and goes on to commit or undo.
    if (--batch_->depth > 0) {
        // An inner batch that gives up dooms the outer one: its writes cannot stay alone.
        if (!commit) batch_->failed = true;
        return commit && !batch_->failed;
    }
    // Taken out of the member first, so the store is out of the batch on each path below.
    std::unique_ptr<OpenBatch> batch = std::move(batch_);
    bool ok = commit && !batch->failed;
    if (ok && batch->transaction) {
        try {
            batch->transaction->Commit();
        } catch (const base::sqlite::Error& e) {
            Log::Error("PreferenceStore: could not commit a batch file=" + file_.string() +
                       " error=" + e.what());
            ok = false;
        }
    }
    batch->transaction.reset(); // rolls back when it did not commit
    if (ok) return true;
    // Puts the map back to match the rolled-back file: a key remembered as 5 is 5 again, and one
    // remembered as absent is erased.
    for (auto& [key, old] : batch->before) {
        if (old)
            values_[key] = *old;
        else
            values_.erase(key);
    }
    pending_ = batch->pendingBefore;
    pendingDeleteAll_ = batch->pendingDeleteAllBefore;
    if (!batch->before.empty())
        Log::Warning("PreferenceStore: a batch of " + std::to_string(batch->before.size()) +
                     " key(s) was undone.");
    return false;
}

// ---------------------------------------------------------------- PlayerPrefs

namespace {
// Kept as an engine service, so the preferences belong to an engine and not to the process.
struct PlayerPrefsSlot {
    std::unique_ptr<PreferenceStore> store;
};
} // namespace

// Replacing the store destroys the previous one, so references obtained from Store before this
// call must not be used afterwards.
void PlayerPrefs::Use(Engine& engine, std::unique_ptr<PreferenceStore> store) {
    engine.Service<PlayerPrefsSlot>().store = std::move(store);
}

PreferenceStore& PlayerPrefs::Store() {
    auto& slot = Engine::Current().Service<PlayerPrefsSlot>();
    // An engine that was given no store gets an empty one in memory on first use, so callers need
    // no null check but nothing is kept on disk.
    if (!slot.store) slot.store = PreferenceStore::InMemory();
    return *slot.store;
}

} // namespace host
