#include "app/shop/store/StorePurchasesFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tangle::shop {

namespace BL = Bus::BillingLibrary;

namespace {

// An exclusive lock on "<file>.lock" for one scope.
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& file) {
        std::filesystem::path lock = file;
        lock += ".lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

std::vector<BL::Purchase> ReadUnlocked(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    auto list = Bus::ReadJson<BL::PurchaseList>(text.str());
    return list.value ? std::move(list.value->items) : std::vector<BL::Purchase>{};
}

bool WriteAtomically(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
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

std::vector<BL::Purchase> StorePurchasesFile::Read() const {
    FileLock lock(file_);
    return ReadUnlocked(file_);
}

bool StorePurchasesFile::Update(const std::function<void(std::vector<BL::Purchase>&)>& change,
                                std::string* error) const {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    FileLock lock(file_);
    if (!lock.Held()) {
        if (error) *error = "cannot lock " + file_.string();
        return false;
    }
    std::vector<BL::Purchase> purchases = ReadUnlocked(file_);
    change(purchases);
    if (!WriteAtomically(file_, Bus::WriteJson(BL::PurchaseList{purchases}) + "\n")) {
        if (error) *error = "cannot write " + file_.string();
        return false;
    }
    return true;
}

bool StorePurchasesFile::Consume(const std::string& purchaseToken, std::string* error) const {
    return Update(
        [&](std::vector<BL::Purchase>& purchases) {
            purchases.erase(std::remove_if(purchases.begin(), purchases.end(),
                                           [&](const BL::Purchase& p) {
                                               return p.purchaseToken == purchaseToken;
                                           }),
                            purchases.end());
        },
        error);
}

} // namespace tangle::shop
