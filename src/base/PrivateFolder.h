// Folders that hold a user's keys and progress: created for the user alone (0700) whatever
// the umask, and checked before use so that a folder another user can write (and so fill
// with their own keys) is refused.
#pragma once

#include <filesystem>
#include <string>

namespace base {

// Creates `dir` and every missing parent as 0700; existing folders are left as they are.
// False and *error when a folder cannot be created.
bool CreatePrivateFolders(const std::filesystem::path& dir, std::string* error);

// True when `dir` is a folder owned by this user that no other user can write; otherwise
// false and *error says why.
bool OnlyOwnerCanWrite(const std::filesystem::path& dir, std::string* error);

} // namespace base
