/*
 * Keeps the local accounts and the remembered one's id in a JSON file, with no copy held in
 * memory. Each operation loads the file afresh, and those that change something write the whole of
 * it back through Save.
 */
#include "app/startup/LocalAccounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "wire/Crypto.h"

namespace tangle::startup {

LocalAccountsFile LocalAccounts::Load() const {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    auto read = Bus::ReadJson<LocalAccountsFile>(text.str());
    // Text that yields no value falls back to an empty record, so callers have no separate failure
    // to handle.
    return read.value.value_or(LocalAccountsFile{});
}

bool LocalAccounts::Save(const LocalAccountsFile& data) const {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::filesystem::path tmp = file_;
    tmp += ".tmp";
    // The text goes to a sibling file first and replaces the real one by rename, so a failed write
    // leaves the old accounts intact.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    std::string text = Bus::WriteJson(data) + "\n";
    // A short write counts as failure, and fsync comes before the rename so that the final name is
    // not given to data still waiting to reach the disk.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (ok) std::filesystem::rename(tmp, file_, ec);
    if (!ok || ec) std::filesystem::remove(tmp, ec);
    return ok && !ec;
}

std::optional<LocalAccount> LocalAccounts::Remembered() const {
    LocalAccountsFile data = Load();
    if (data.remembered.empty()) return std::nullopt;
    for (const LocalAccount& account : data.accounts)
        if (account.id == data.remembered) return account;
    // A remembered id that matches no listed account gives the same answer as none remembered.
    return std::nullopt;
}

std::string LocalAccounts::CleanName(const std::string& name) {
    std::string kept;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) kept += c;
    size_t begin = kept.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    kept = kept.substr(begin, kept.find_last_not_of(' ') - begin + 1);
    // The limit counts bytes, so the cut can split a UTF-8 character. Continuation bytes
    // (10xxxxxx) come off the end first, then their lead byte: 39 ASCII letters and a two-byte
    // letter make 41 bytes, the cut leaves a lone lead byte at position 40, and the result is 39
    // bytes.
    if (kept.size() > MaxNameLength) {
        kept.resize(MaxNameLength);
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80)
            kept.pop_back();
        if (!kept.empty() && static_cast<unsigned char>(kept.back()) >= 0xC0) kept.pop_back();
    }
    return kept;
}

std::optional<LocalAccount> LocalAccounts::Choose(const std::string& name) const {
    std::string clean = CleanName(name);
    if (clean.empty()) return std::nullopt;
    LocalAccountsFile data = Load();
    const LocalAccount* chosen = nullptr;
    for (const LocalAccount& account : data.accounts)
        if (account.name == clean) chosen = &account;
    if (!chosen) {
        data.accounts.push_back({"local-" + Bus::Crypto::RandomHex(8), clean});
        // The pointer is taken after push_back, which may move the vector's elements.
        chosen = &data.accounts.back();
    }
    LocalAccount result = *chosen;
    data.remembered = result.id;
    Save(data);
    return result;
}

void LocalAccounts::Forget() const {
    LocalAccountsFile data = Load();
    // With nothing remembered the file is left untouched, so forgetting does not create one.
    if (data.remembered.empty()) return;
    data.remembered.clear();
    Save(data);
}

} // namespace tangle::startup
