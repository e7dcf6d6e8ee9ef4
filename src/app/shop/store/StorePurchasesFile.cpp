/*
 * Keeps the purchases and their settlements in one JSON file that several processes may change.
 * Reads take no lock and parse whatever file is in place. Changes all pass through UpdateAll,
 * which takes the lock, reads the current content, lets the caller edit it in memory, prunes
 * settlements and swaps in the new file. Update and Consume are narrower forms of that one path.
 */
#include "app/shop/store/StorePurchasesFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tangle::shop {

namespace {

constexpr int LockWaitMillis = 10000;

// The file: the purchases, then the settlements.
struct StoreFileContent {
    std::vector<StoredPurchase> items;
    std::vector<PendingSettlement> settlements;
    TANGLE_RECORD(StoreFileContent, items, settlements)
};

// An exclusive lock on "<file>.lock" for one scope, given up after ten seconds (a holder that
// hangs must not hang the store). Not inherited by child processes, which would hold it for
// their whole life.
class FileLock {
  public:
    // The lock sits on a neighbouring file because each write renames a new file over the
    // purchases file. A lock on the purchases file itself would stay with the replaced one, and
    // the next writer would not meet it.
    explicit FileLock(const std::filesystem::path& file) {
        std::filesystem::path lock = file;
        lock += ".lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        // Tries at once, then after every 5 ms sleep; 10000 / 5 gives up to 2000 sleeps before the
        // lock is given up.
        for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += 5) {
            if (waited >= LockWaitMillis) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            ::usleep(5000);
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// A file that cannot be opened yields empty lists, so the first run needs no set-up.
StoreFileContent ReadUnlocked(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    auto content = Bus::ReadJson<StoreFileContent>(text.str());
    return content.value ? std::move(*content.value) : StoreFileContent{};
}

// The temporary name is fixed, so two callers at once would write into the same file: call it only
// with the lock held.
bool WriteAtomically(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure. The sync comes before the rename so that the real name
    // never points at data that has not reached the disk.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, file, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace

// Writers replace the file by renaming, so a reader always sees one whole list.
std::vector<StoredPurchase> StorePurchasesFile::Read() const {
    return ReadUnlocked(file_).items;
}

// Read and Settlements each open the file anew, so a write between the two calls can make them
// disagree. Use UpdateAll where both lists must match.
std::vector<PendingSettlement> StorePurchasesFile::Settlements() const {
    return ReadUnlocked(file_).settlements;
}

bool StorePurchasesFile::Update(const std::function<void(std::vector<StoredPurchase>&)>& change,
                                std::string* error) const {
    return UpdateAll([&](std::vector<StoredPurchase>& purchases,
                         std::vector<PendingSettlement>&) { change(purchases); },
                     error);
}

bool StorePurchasesFile::UpdateAll(
    const std::function<void(std::vector<StoredPurchase>&, std::vector<PendingSettlement>&)>&
        change,
    std::string* error) const {
    std::error_code ec;
    // The folder must exist before the lock is taken, since the lock file lives there too. A
    // failure here shows up as a lock that cannot be opened.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    FileLock lock(file_);
    if (!lock.Held()) {
        if (error) *error = "cannot lock " + file_.string();
        return false;
    }
    // Read only once the lock is held; an earlier copy could undo another writer's change.
    StoreFileContent content = ReadUnlocked(file_);
    change(content.items, content.settlements);
    // A settlement survives only while a purchase with its order id is in state 2. When change
    // moves that purchase to state 1 or removes it, the settlement goes in the same write.
    std::erase_if(content.settlements, [&](const PendingSettlement& s) {
        return std::none_of(content.items.begin(), content.items.end(),
                            [&](const StoredPurchase& p) {
                                return p.purchaseState == 2 && p.orderId == s.orderId;
                            });
    });
    if (!WriteAtomically(file_, Bus::WriteJson(content) + "\n")) {
        if (error) *error = "cannot write " + file_.string();
        return false;
    }
    return true;
}

// The first look is taken without the lock to spare a write. If another process removes the
// purchase before Update runs, the erase matches nothing and the result is still true.
bool StorePurchasesFile::Consume(const std::string& purchaseToken, std::string* error) const {
    std::vector<StoredPurchase> now = Read();
    if (std::none_of(now.begin(), now.end(),
                     [&](const StoredPurchase& p) { return p.purchaseToken == purchaseToken; }))
        return true; // consumed before: nothing to write
    return Update(
        [&](std::vector<StoredPurchase>& purchases) {
            purchases.erase(std::remove_if(purchases.begin(), purchases.end(),
                                           [&](const StoredPurchase& p) {
                                               return p.purchaseToken == purchaseToken;
                                           }),
                            purchases.end());
        },
        error);
}

} // namespace tangle::shop
