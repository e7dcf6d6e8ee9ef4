// LocalAccounts: the accounts the desktop credential bridge offers, and which one it
// remembers for silent sign-in, kept in one small JSON file readable only by the user.
// Accounts are local names; each gets a stable random id, the subject of its ID tokens.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wire/Record.h"

namespace tangle::startup {

struct LocalAccount {
    std::string id;
    std::string name;
    TANGLE_RECORD(LocalAccount, id, name)
};

struct LocalAccountsFile {
    std::vector<LocalAccount> accounts;
    std::string remembered; // id of the account silent sign-in uses; "" for none
    TANGLE_RECORD(LocalAccountsFile, accounts, remembered)
};

class LocalAccounts {
  public:
    static constexpr size_t MaxNameLength = 40;

    explicit LocalAccounts(std::filesystem::path file) : file_(std::move(file)) {}

    // A missing or unreadable file reads as no accounts.
    LocalAccountsFile Load() const;
    bool Save(const LocalAccountsFile& data) const;

    std::optional<LocalAccount> Remembered() const;
    // The account of that name (trimmed, case kept), added when new; remembered from now on.
    // nullopt for a name that is empty after trimming.
    std::optional<LocalAccount> Choose(const std::string& name) const;
    void Forget() const;

    // Trimmed, control characters removed, cut to MaxNameLength.
    static std::string CleanName(const std::string& name);

  private:
    std::filesystem::path file_;
};

} // namespace tangle::startup
