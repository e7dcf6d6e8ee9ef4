/*
 * Creates the missing part of a path from the outermost folder inwards, and separately judges a
 * folder by its type, owner and write bits. Creation succeeds for folders that already exist
 * without judging them, so it does not replace the second check.
 */
#include "base/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace base {

bool CreatePrivateFolders(const std::filesystem::path& dir, std::string* error) {
    std::vector<std::filesystem::path> missing;
    std::error_code ec;
    // Walks up to the nearest existing folder: for "/home/u/a/b" with "/home/u" present, missing
    // holds "a/b" before "a", hence the reverse walk below.
    for (std::filesystem::path at = dir; !at.empty() && !std::filesystem::exists(at, ec);
         at = at.parent_path()) {
        missing.push_back(at);
        // The root is its own parent, so climbing further would never end.
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = "cannot create " + it->string() + ": " + std::strerror(errno);
            return false;
        }
        // The umask only takes bits away, but a folder made by someone else meanwhile is
        // checked by OnlyOwnerCanWrite, not changed here.
        struct stat made {};
        if (::stat(it->c_str(), &made) == 0 && made.st_uid == ::geteuid())
            ::chmod(it->c_str(), 0700);
    }
    return true;
}

bool OnlyOwnerCanWrite(const std::filesystem::path& dir, std::string* error) {
    struct stat info {};
    auto fail = [&](const std::string& why) {
        if (error) *error = dir.string() + " " + why;
        return false;
    };
    // lstat does not follow a symbolic link, so a link is refused as not a folder, whatever it
    // points to.
    if (::lstat(dir.c_str(), &info) != 0)
        return fail(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return fail("is not a folder");
    if (info.st_uid != ::geteuid()) return fail("belongs to another user");
    // Only write bits count: 0755 passes, 0775 is refused.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return fail("can be written by other users");
    return true;
}

} // namespace base
